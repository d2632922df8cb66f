#include "common/database/JetDialect.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The programs' own sources, found from the fixtures folder beside them.
QString sourceRoot()
{
    return QDir(QStringLiteral(BRIVANO_FIXTURES_DIR "/../..")).canonicalPath();
}

bool looksLikeSql(const QString& text)
{
    static const QRegularExpression verb(QStringLiteral("\\b(select|update|delete|insert|where|set)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    // A bare upper-case word is a value handed to a statement builder (UpdateField).
    return verb.match(t).hasMatch() || t == QLatin1String("TRUE") || t == QLatin1String("FALSE");
}

// SQLite reads TRUE as 1, so a statement saying "x=TRUE" misses the rows that hold -1.
// No string literal of the programs that is, or is part of, an SQL statement says TRUE or
// FALSE. Left out: the record-file reader ("TRUE" there is a word of the file layout) and
// the Boolean rule itself, which names the words it looks for.
TEST(NoJetForms, NoStatementInTheSourcesSaysTrueOrFalse)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QStringList offenders;
    int scanned = 0;
    for (const char* area : {"common", "manager", "notifier", "service"}) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + QLatin1String(area),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/RecordFileReader.cpp")) ||
                path.contains(QLatin1String("/JetDialect.")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++scanned;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                QString sql = m.next().captured(1);
                sql.replace(QLatin1String("\\\""), QLatin1String("\""));
                if (looksLikeSql(sql) && JetDialect::usesJetForms(sql))
                    offenders << path + QStringLiteral(": ") + sql;
            }
        }
    }
    EXPECT_GT(scanned, 50);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
