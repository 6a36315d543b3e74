#include "framework/ControlList.h"

// Changes walk the list and rebuild the position index; reads by position use the index.

CControlList::~CControlList()
{
    clear();
}

// The record is copied once, straight into its node, texts included.
void CControlList::append(const CControlDescriptor& record)
{
    Node* node = new Node{record, nullptr};
    if (head == nullptr)
        head = node;
    else
        byPosition.back()->next = node; // the index ends with the last node: no walk
    byPosition.push_back(node);
}

void CControlList::remove(const CControlDescriptor& record)
{
    const int32_t controlId = record.controlId; // the record may be the node's own
    Node* previous = nullptr;
    size_t position = 0;
    for (Node* node = head; node != nullptr; previous = node, node = node->next, ++position)
    {
        if (node->record.controlId != controlId)
            continue;
        if (previous == nullptr)
            head = node->next;
        else
            previous->next = node->next;
        delete node;
        byPosition.erase(byPosition.begin() + static_cast<std::ptrdiff_t>(position));
        return;
    }
}

void CControlList::clear()
{
    while (head != nullptr)
    {
        Node* next = head->next;
        delete head;
        head = next;
    }
    byPosition.clear();
}
