#pragma once

#include "common/database/TDM1.h"

// Walks a query without telling anyone: the data module's row-change hook and the query's
// own scroll event are switched off for the life of the object. On the way out both come
// back and the query returns to its first row, so the window shows that row again.
class QueryScrollPause
{
public:
    QueryScrollPause(TDM1& dm, TADOQuery& query);
    ~QueryScrollPause();
    QueryScrollPause(const QueryScrollPause&) = delete;
    QueryScrollPause& operator=(const QueryScrollPause&) = delete;

private:
    TDM1& m_dm;
    TADOQuery& m_query;
    TTableScrlEvent m_hook;
    std::function<void(TADOQuery&)> m_afterScroll;
};
