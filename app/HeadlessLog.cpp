#include "app/HeadlessLog.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

#include "serial/LinkStatus.h"
#include "serial/PortDevice.h"
#include "station/Station.h"

HeadlessLog::HeadlessLog(Station& station) : station_(station) {
    connect(&station, &Station::portOpened, this, [this](unsigned port) {
        Line(station_.TcpLineInUse() ? "tcp-listening" : "port-opened", Port(port));
    });
    connect(&station, &Station::hostConnected, this,
            [](const QString& address) { Line("tcp-connected", address); });
    connect(&station, &Station::hostDisconnected, this,
            [](const QString& address) { Line("tcp-disconnected", address); });
    // One host at a time: a second one is closed at once, and that is worth a line.
    connect(&station, &Station::hostRefused, this,
            [](const QString& address) { Line("tcp-refused", address); });
    connect(&station, &Station::portClosed, this,
            [this](unsigned port) { Line("port-closed", Port(port)); });
    connect(&station, &Station::portOpenFailed, this, [this](unsigned port, const QString& reason) {
        Line("port-open-failed", Port(port) + QStringLiteral(": ") + reason);
    });
    connect(&station, &Station::writeFailed, this, [] {
        Line("write-failed", QString::fromUtf8(StatusWriteFailed.data(),
                                               static_cast<qsizetype>(StatusWriteFailed.size())));
    });
    connect(&station, &Station::tableNotLoaded, this,
            [](const QString& message) { Line("table-not-loaded", message); });
    connect(&station, &Station::saveFailed, this,
            [](const QString& message) { Line("save-failed", message); });
}

void HeadlessLog::Line(const char* key, const QString& text) {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const QByteArray line = (stamp + QLatin1Char(' ') + QLatin1String(key) + QLatin1Char(' ') +
                             text + QLatin1Char('\n'))
                                .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString HeadlessLog::Port(unsigned port) const {
    if (const auto tcp = station_.TcpLineInUse()) {
        const QString address = QString::fromStdString(tcp->address);
        const bool v6 = address.contains(QLatin1Char(':'));
        return QStringLiteral("TCP ") +
               (v6 ? QLatin1Char('[') + address + QLatin1Char(']') : address) + QLatin1Char(':') +
               QString::number(port);
    }
    const std::string device =
        ComDevicePath(QFile::encodeName(station_.SettingsDir()).toStdString(), port);
    return QStringLiteral("COM") + QString::number(port) + QLatin1Char(' ') +
           QFile::decodeName(QByteArray::fromStdString(device));
}
