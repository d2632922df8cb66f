/*
 * Binds a query to this source by setting the query's back-pointer; the old query is released only
 * if it still points here.
 */
#include "common/database/TDataSource.h"

#include "common/database/TADOQuery.h"

TDataSource::TDataSource(TADOQuery* dataSet)
{
    SetDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TADOQuery* dataSet)
{
    if (m_dataSet && m_dataSet->m_source == this)
        m_dataSet->m_source = nullptr;
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_source = this;
}
