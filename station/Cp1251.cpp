#include "station/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace station {

namespace {

constexpr const char* CodePage = "windows-1251";

}  // namespace

QString Cp1251ToScreen(std::string_view bytes) {
    QStringDecoder decoder(CodePage);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ScreenToCp1251(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Each code point on its own, so that one that has no single-byte form is replaced by "?"
    // instead of the converter's substitute byte, and the rest keep their places.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder encoder(CodePage);
        const QByteArray encoded = encoder(QStringView(text).mid(i, length));
        if (encoder.hasError() || encoded.size() != 1) {
            out.push_back('?');
        } else {
            out.push_back(encoded.at(0));
        }
        i += length;
    }
    return out;
}

}  // namespace station
