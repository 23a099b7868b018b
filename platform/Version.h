#pragma once

#include <QString>

namespace vlq {

constexpr int kVersionMajor = VLQ_VERSION_MAJOR;
constexpr int kVersionMinor = VLQ_VERSION_MINOR;
constexpr int kVersionRevision = VLQ_VERSION_PATCH;

// " V980628": major, then minor and revision as two digits each.
inline QString versionSuffix()
{
    const auto two = [](int n) { return (QStringLiteral("00") + QString::number(n)).right(2); };
    return QStringLiteral(" V") + QString::number(kVersionMajor) + two(kVersionMinor) +
           two(kVersionRevision);
}

} // namespace vlq
