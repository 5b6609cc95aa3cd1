/*
 * Runs the application through exec, whose result becomes the process's exit code.
 */
#include "app/OrveloVelmorApp.h"

int main(int argc, char **argv)
{
    return OrveloVelmorApp::exec(argc, argv);
}
