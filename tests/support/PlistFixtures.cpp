/*
 * Puts a body between the XML property-list header and closing tag exactly as given, and leaves
 * binary values to the shared writer.
 */
#include "support/PlistFixtures.h"

#include "support/PropertyListBytes.h"

namespace plistfixtures {

QByteArray xml(const QByteArray &body)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)") + body + "\n</plist>\n";
}

QByteArray binary(const QVariant &value)
{
    return testsupport::binaryPropertyList(value);
}

} // namespace plistfixtures
