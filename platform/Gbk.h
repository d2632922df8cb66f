#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 (GBK), the text encoding of record files, phone lists and the reminder
// page. Characters GBK cannot hold become '?' and are counted, so callers can report
// them instead of losing them silently.
namespace Gbk {
QByteArray encode(const QString& text, int* replaced = nullptr);
QString decode(const QByteArray& bytes, int* replaced = nullptr);
} // namespace Gbk
