#pragma once

// Shared by the fuzz targets: turning the fuzzer's bytes into text, and a
// check that reports through abort() so the fuzzer keeps the input.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vlq::fuzz {

// The first byte picks the reading: odd as raw UTF-16 code units (lone
// surrogates included), even as UTF-8.
inline QString textFrom(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return {};
    const auto *rest = reinterpret_cast<const char *>(data + 1);
    const std::size_t n = size - 1;
    if (data[0] & 1) {
        QString s(qsizetype(n / 2), Qt::Uninitialized);
        for (std::size_t i = 0; i < n / 2; ++i)
            s[qsizetype(i)] =
                QChar(char16_t(std::uint8_t(rest[2 * i]) | (std::uint8_t(rest[2 * i + 1]) << 8)));
        return s;
    }
    return QString::fromUtf8(rest, qsizetype(n));
}

[[noreturn]] inline void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "property broken: %s\ninput: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

#define VLQ_FUZZ_CHECK(cond, text)                                                                 \
    do {                                                                                           \
        if (!(cond)) ::vlq::fuzz::fail(#cond, text);                                               \
    } while (0)

} // namespace vlq::fuzz
