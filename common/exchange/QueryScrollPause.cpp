#include "common/exchange/QueryScrollPause.h"

#include "common/database/EDatabaseError.h"

QueryScrollPause::QueryScrollPause(TDM1& dm, TADOQuery& query)
    : m_dm(dm), m_query(query), m_hook(dm.OnTableScroll), m_afterScroll(query.AfterScroll)
{
    m_dm.OnTableScroll = nullptr;
    m_query.AfterScroll = nullptr;
}

QueryScrollPause::~QueryScrollPause()
{
    m_query.AfterScroll = m_afterScroll;
    m_dm.OnTableScroll = m_hook;
    // A query whose edit is kept refuses the move (First() returns false) and stays where it
    // is; a read that fails leaves it there too, since a destructor must not throw.
    try {
        if (m_query.Active())
            m_query.First();
    } catch (const EDatabaseError&) {
    }
}
