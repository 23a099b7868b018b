// Writes the sample media that the default database names: four tones
// (16-bit PCM, mono, 22050 Hz) and a small picture.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Synthesises each tone in memory as a complete WAV image, header and samples, then writes it to
// the directory given as the first argument, or the current one. The samples are built before the
// header because its size fields depend on their byte count. The picture is drawn and saved last,
// so a tone that fails ends the run with exit code 1 before any picture exists.
struct Tone
{
    const char16_t *name;
    double carrierHz; // the pitch heard
    double beatHz;    // the rate at which it swells: delta 2, theta 6, alpha 10
    double seconds;
};

constexpr Tone kTones[] = {
    {u"U_θ.WAV", 440.0, 6.0, 3.0},
    {u"U_α.WAV", 523.25, 10.0, 3.0},
    {u"D_δ.WAV", 196.0, 2.0, 3.0},
    {u"D_θ.WAV", 220.0, 6.0, 3.0},
};

// Low byte first, as RIFF requires, whatever the host's byte order: 22050 (0x5622) becomes 22 56.
void put16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, std::uint32_t v)
{
    put16(b, std::uint16_t(v & 0xffff));
    put16(b, std::uint16_t(v >> 16));
}

QByteArray wave(const Tone &tone)
{
    constexpr int rate = 22050;
    const int frames = int(tone.seconds * rate);
    const double pi = 3.14159265358979323846;
    QByteArray pcm;
    pcm.reserve(frames * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // Swings between 0.10 and 1.00, so the tone never falls silent between beats.
        const double swell = 0.55 + 0.45 * std::sin(2 * pi * tone.beatHz * t);
        // Short fades at both ends avoid clicks.
        const double fade = std::min({1.0, t / 0.05, (tone.seconds - t) / 0.05});
        const double v = 0.6 * fade * swell * std::sin(2 * pi * tone.carrierHz * t);
        // v stays within ±0.6, so the sample peaks near 19660 and cannot overflow 16 bits.
        put16(pcm, std::uint16_t(std::int16_t(std::lround(v * 32767.0))));
    }
    QByteArray out;
    out.append("RIFF");
    // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // header. Three seconds give 66150 frames, 132300 bytes, so 132336.
    put32(out, std::uint32_t(36 + pcm.size()));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data");
    put32(out, std::uint32_t(pcm.size()));
    out.append(pcm);
    return out;
}

QImage picture()
{
    // The size the sample component messages give it (5535 x 4200 twips).
    QImage img(369, 280, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(184.5, 140);
    // Largest first, since each ellipse covers the middle of the one before.
    for (int r = 128; r > 0; r -= 8) {
        // Integer division gives neighbouring radii one colour: 120 and 112 both yield 7, an
        // orange band.
        const int k = r / 16;
        p.setPen(Qt::NoPen);
        p.setBrush(k % 2 ? QColor(255, 60 + 15 * k, 0) : QColor(0, 120 + 10 * k, 255));
        p.drawEllipse(c, r * 1.3, r);
    }
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (const Tone &tone : kTones) {
        QFile f(dir.filePath(QString::fromUtf16(tone.name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(wave(tone)) < 0) {
            std::fprintf(stderr, "mkmedia: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    if (!picture().save(dir.filePath(QStringLiteral("Velquin.BMP")), "BMP")) {
        std::fprintf(stderr, "mkmedia: cannot write Velquin.BMP\n");
        return 1;
    }
    return 0;
}
