#pragma once

#include <functional>

class TADOQuery;

// Connects a query to whoever shows it; carries the state-change event the window uses
// to enable its save and cancel commands.
class TDataSource
{
public:
    explicit TDataSource(TADOQuery* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TADOQuery* DataSet() const { return m_dataSet; }
    void SetDataSet(TADOQuery* dataSet);

    std::function<void(TDataSource&)> OnStateChange;

private:
    friend class TADOQuery;
    TADOQuery* m_dataSet = nullptr;
};
