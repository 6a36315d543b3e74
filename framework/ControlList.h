#pragma once
// A plug-in's controls in a singly linked list of owned copies. A record's position,
// counted from 0, is its host parameter id, its GUI control tag and its slot in the saved
// state. Filled once while the plug-in is constructed; only read afterwards (by position
// in constant time).

#include "framework/ControlDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CControlList
{
public:
    CControlList() = default;
    ~CControlList();
    CControlList(const CControlList&) = delete;
    CControlList& operator=(const CControlList&) = delete;

    // Copies the record into a new node at the end; the caller keeps its record.
    void append(const CControlDescriptor& record);
    int32_t count() const { return static_cast<int32_t>(byPosition.size()); }
    // Null when index is negative or past the end.
    CControlDescriptor* getAt(int32_t index) const
    {
        if (index < 0 || index >= count())
            return nullptr;
        return &byPosition[static_cast<size_t>(index)]->record;
    }
    // Deletes the first node, from the head, whose controlId matches.
    void remove(const CControlDescriptor& record);
    void clear();

private:
    struct Node
    {
        CControlDescriptor record;
        Node* next = nullptr;
    };
    Node* head = nullptr;
    // The nodes in list order: the audio thread reads controls by position every block
    // (values, meters), which a walk from the head made quadratic in the control count.
    // Kept in step by every change of the list (never on the audio thread).
    std::vector<Node*> byPosition;
};
