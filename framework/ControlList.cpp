#include "framework/ControlList.h"

// Every access walks from the head; lists are short and built once.

CControlList::~CControlList()
{
    clear();
}

void CControlList::append(CControlDescriptor record)
{
    Node* node = new Node;
    node->record = record;
    if (head == nullptr)
    {
        head = node;
        return;
    }
    Node* last = head;
    while (last->next != nullptr)
        last = last->next;
    last->next = node;
}

int32_t CControlList::count() const
{
    int32_t n = 0;
    for (const Node* node = head; node != nullptr; node = node->next)
        ++n;
    return n;
}

CControlDescriptor* CControlList::getAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    int32_t position = 0;
    for (Node* node = head; node != nullptr; node = node->next, ++position)
        if (position == index)
            return &node->record;
    return nullptr;
}

void CControlList::remove(CControlDescriptor record)
{
    Node* previous = nullptr;
    for (Node* node = head; node != nullptr; previous = node, node = node->next)
    {
        if (node->record.controlId != record.controlId)
            continue;
        if (previous == nullptr)
            head = node->next;
        else
            previous->next = node->next;
        delete node;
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
}
