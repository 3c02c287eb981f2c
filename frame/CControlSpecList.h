#pragma once

#include "frame/CControlSpec.h"

#include <cstdint>

// The control descriptors in publication order, each an owned copy.
class CControlSpecList
{
public:
    CControlSpecList() = default;
    ~CControlSpecList();
    CControlSpecList(const CControlSpecList&) = delete;
    CControlSpecList& operator=(const CControlSpecList&) = delete;

    // Empties the head without freeing; only for a list that was never filled.
    void clear();
    uint32_t count() const;
    CControlSpec* getAt(uint32_t position) const;
    // Copies the descriptor (texts cut to 1023 characters) and links it at the tail.
    void append(const CControlSpec& spec);
    void removeById(uint32_t id);
    void removeAll();

private:
    struct Node
    {
        CControlSpec spec;
        Node* next = nullptr;
    };

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    uint32_t m_count = 0;
};
