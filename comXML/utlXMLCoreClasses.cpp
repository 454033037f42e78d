#include "comXML/utlXMLCoreClasses.h"

#include <algorithm>

TXMLNodeClass::TXMLNodeClass(TXMLNodeClass *parent, const QString &name) : Name(name), m_parent(parent)
{
    if (m_parent)
        m_parent->m_children.push_back(this);
}

TXMLNodeClass::~TXMLNodeClass()
{
    // Children unhook themselves from this list as they go, so take it first.
    std::vector<TXMLNodeClass *> children;
    children.swap(m_children);
    for (TXMLNodeClass *child : children) {
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent) {
        auto &siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}
