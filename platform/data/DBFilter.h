#pragma once
// The filter expressions of datasets: comparisons of fields with literals,
// joined by AND, OR and NOT, with brackets, IS [NOT] NULL and a trailing '*'
// in a text literal for a partial compare ("Name = 'Mül*'").
#include "platform/data/DB.h"

#include <memory>

struct TFilterNode;

struct TDataSet::FilterExpr
{
    std::shared_ptr<TFilterNode> root;
    // Parses the text; throws EDatabaseError with a message naming the fault.
    static std::shared_ptr<FilterExpr> Parse(const QString &text);
    // Evaluates on the record the dataset currently reads.
    bool Evaluate(const TDataSet &dataSet, TFilterOptions options) const;
};
