#pragma once

#include <QtGlobal>

// The two checkboxes a removal needs before its final confirmation.
struct RemovalAcknowledgement final {
    // The user reviewed the full paths and wants only the listed items moved.
    bool reviewedSelection = false;
    // The user understands that removal can affect data and recovery is not guaranteed.
    bool understandsRisk = false;

    void reset()
    {
        reviewedSelection = false;
        understandsRisk = false;
    }

    bool permitsConfirmation(qsizetype itemCount) const
    {
        return itemCount > 0 && reviewedSelection && understandsRisk;
    }

    friend bool operator==(const RemovalAcknowledgement &,
                           const RemovalAcknowledgement &) = default;
};
