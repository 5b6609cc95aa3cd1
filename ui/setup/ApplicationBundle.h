#pragma once

#include "platform/BundleInfo.h"

#include <QVariant>

#include <optional>

// The application's own bundle values: the property list shipped as
// ":/Info.plist" (link keys, channel, support address) under the identifier
// and version keys the build defines. Read once per process.
const BundleInfo &applicationBundle();

// The same over a given property list; anything but a dictionary adds nothing.
BundleInfo bundleWithPropertyList(const std::optional<QVariant> &propertyList);
