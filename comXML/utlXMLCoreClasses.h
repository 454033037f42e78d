#pragma once
// The node of an XML description tree: its element name, the node whose
// elements its page lists (the record node), its parent and the children it
// owns. The page, document and data-set nodes of utlXMLclasses build on it.
#include <QString>

#include <memory>
#include <vector>

class TXMLNodeClass
{
public:
    // A node made with a parent is owned and freed by that parent.
    explicit TXMLNodeClass(TXMLNodeClass *parent = nullptr, const QString &name = QString());
    virtual ~TXMLNodeClass();
    TXMLNodeClass(const TXMLNodeClass &) = delete;
    TXMLNodeClass &operator=(const TXMLNodeClass &) = delete;

    // The element name (for pages also the prefix of their style classes).
    QString Name;
    // The node whose element names the records this node's page lists; the
    // node itself when none was set.
    TXMLNodeClass *RecordNode() const { return m_recordNode ? m_recordNode : const_cast<TXMLNodeClass *>(this); }
    void SetRecordNode(TXMLNodeClass *node) { m_recordNode = node; }

    TXMLNodeClass *Parent() const { return m_parent; }
    const std::vector<TXMLNodeClass *> &Children() const { return m_children; }
    int ChildCount() const { return int(m_children.size()); }
    TXMLNodeClass *Child(int index) const { return m_children[size_t(index)]; }

private:
    TXMLNodeClass *m_parent = nullptr;
    TXMLNodeClass *m_recordNode = nullptr;
    std::vector<TXMLNodeClass *> m_children;
};
