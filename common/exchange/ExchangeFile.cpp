#include "common/exchange/ExchangeFile.h"

#include "platform/PrivateFiles.h"

#include <QFileInfo>

ExchangeFile::ExchangeFile(const QString& fileName) : m_fileName(fileName), m_file(fileName) {}

ExchangeFile::~ExchangeFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool ExchangeFile::create()
{
    // Replacing by rename would also succeed over a read-only file; creating the file in
    // place would not, so refuse it here the same way.
    const QFileInfo target(m_fileName);
    if (target.exists() && (target.isDir() || !target.isWritable()))
        return false;
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    // Customer names and phones: the owner's alone (a disk without modes just keeps its own).
    PrivateFiles::restrict(m_file);
    return true;
}

bool ExchangeFile::write(const QByteArray& bytes)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

bool ExchangeFile::commit()
{
    if (!m_file.isOpen())
        return false;
    if (m_failed) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}
