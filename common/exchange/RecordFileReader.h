#pragma once

#include "common/records/TPersonInfoRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <memory>

class QIODevice;

// Reads a record file one person at a time: ".ntd" files of versions 0 to 3 and CSV files
// (chosen by the extension). Files come from anywhere, so every line is bounded and no
// input, however broken, makes it read past its buffers or loop forever.
//
// Line ends are LF or CR LF; a lone CR is part of the text (a note may hold one).
class RecordFileReader
{
public:
    enum class OpenResult
    {
        Ok,
        Missing,    // "文件不存在!" was shown
        TooNew,     // the version message was shown
        Unreadable, // the file exists but cannot be opened; nothing was shown
    };
    enum class ReadResult
    {
        Record,
        End,
        Error
    };

    // Longest line (and longest note continued over lines) read; longer is a format error.
    static constexpr qsizetype MaxLineBytes = qsizetype{8} * 1024 * 1024;

    RecordFileReader();
    ~RecordFileReader();
    RecordFileReader(const RecordFileReader&) = delete;
    RecordFileReader& operator=(const RecordFileReader&) = delete;

    static bool isCsvName(const QString& fileName);

    // Opens the file and reads the ".ntd" header.
    OpenResult open(const QString& fileName);
    // The same over an open device (not owned), for data that is not in a file.
    OpenResult open(QIODevice* device, bool csv);

    // The next person; empty records are passed over. Error: a line too long or a read
    // error; lastLine() then holds (the start of) the line in question.
    ReadResult next(TPersonInfoRecord& record);

    int version() const { return m_version; }
    // True when a CSV file was found to be UTF-8 rather than GBK (see looksLikeUtf8).
    bool utf8() const { return m_utf8; }
    // Bytes of the file consumed so far, for a progress display.
    qint64 position() const;

    // Office suites on Linux save CSV files as UTF-8, with or without a byte-order mark.
    // Without the mark, the sample is taken as UTF-8 when it is well-formed UTF-8 (no
    // overlong forms, no surrogates), holds at least one multi-byte sequence, and every
    // character it decodes to is one a record plausibly holds (no C1 controls, private-use
    // or unassigned-plane characters). GBK text of Chinese characters fails the first test
    // almost at once: its trail bytes run from 0x40 to 0xFE and its lead bytes are rarely
    // followed by the continuation bytes UTF-8 requires. A sequence cut by the end of the
    // sample counts as well-formed.
    static bool looksLikeUtf8(QByteArrayView sample);
    // The line last read, as text, for the import's format message (cut at 200 characters).
    QString lastLine() const;
    // Bytes that were not GBK and became U+FFFD.
    int replacedCharacters() const { return m_replaced; }

private:
    OpenResult readHeader();
    void detectEncoding();
    bool readLine(QByteArray& line);
    bool fillBuffer();
    void parseNtd(const QByteArray& line, TPersonInfoRecord& record);
    bool continueNote(TPersonInfoRecord& record);
    void parseCsv(const QByteArray& line, TPersonInfoRecord& record);
    QString text(QByteArrayView bytes);
    QString escapedText(QByteArrayView bytes);

    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    bool m_csv = false;
    int m_version = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_deviceEnd = false;
    bool m_failed = false;
    QByteArray m_pushedBack;
    bool m_hasPushedBack = false;
    QByteArray m_lastLine;
    int m_replaced = 0;
    bool m_utf8 = false;
};
