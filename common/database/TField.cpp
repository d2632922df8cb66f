/*
 * Each read or write passes the column index to the owning query, so a field always shows that
 * query's current row, or its edit buffer, at the moment of the call.
 */
#include "common/database/TField.h"

#include "common/database/JetDialect.h"
#include "common/database/TADOQuery.h"

namespace {
bool editing(const TADOQuery* q)
{
    return q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert;
}
} // namespace

QString TField::FieldName() const
{
    return m_query->fieldName(m_index);
}

bool TField::IsNull() const
{
    return m_query->cellIsNull(m_index);
}

QString TField::AsString() const
{
    return m_query->cellString(m_index);
}

std::int64_t TField::AsLargeInt() const
{
    return m_query->cellInt(m_index);
}

int TField::AsInteger() const
{
    return static_cast<int>(m_query->cellInt(m_index));
}

bool TField::AsBoolean() const
{
    // While editing, the buffer may hold typed text or a number, so both forms go through
    // JetDialect; otherwise the query's own boolean reading is used.
    if (editing(m_query)) {
        const QVariant v = m_query->cellValue(m_index);
        if (v.typeId() == QMetaType::QString)
            return JetDialect::isTrueText(v.toString());
        return JetDialect::isTrue(v.toLongLong());
    }
    return m_query->cellBool(m_index);
}

QVariant TField::Value() const
{
    return m_query->cellValue(m_index);
}

void TField::SetAsString(const QString& v)
{
    m_query->setFieldValue(m_index, v);
}

void TField::SetAsInteger(std::int64_t v)
{
    m_query->setFieldValue(m_index, QVariant::fromValue<qlonglong>(v));
}

void TField::SetAsBoolean(bool v)
{
    // Stores JetDialect's true and false constants so the value matches what AsBoolean reads back.
    m_query->setFieldValue(m_index,
                           QVariant::fromValue<qlonglong>(v ? JetDialect::kTrue : JetDialect::kFalse));
}

void TField::SetValue(const QVariant& v)
{
    m_query->setFieldValue(m_index, v);
}

void TField::Clear()
{
    m_query->setFieldValue(m_index, QVariant());
}
