/*
 * Keeps descriptors in a singly linked list that owns its nodes; the tail pointer makes appending
 * quick, while a lookup by position walks from the head. Pointers from getAt last until their node
 * is removed.
 */
#include "frame/CControlSpecList.h"

CControlSpecList::~CControlSpecList()
{
    removeAll();
}

void CControlSpecList::clear()
{
    m_head = m_tail = nullptr;
    m_count = 0;
}

uint32_t CControlSpecList::count() const
{
    return m_count;
}

// A position past the end, or an empty list, gives null.
CControlSpec* CControlSpecList::getAt(uint32_t position) const
{
    Node* node = m_head;
    for (uint32_t i = 0; node && i < position; ++i)
        node = node->next;
    return node ? &node->spec : nullptr;
}

void CControlSpecList::append(const CControlSpec& spec)
{
    Node* node = new Node{spec, nullptr};
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
}

// Only the first match goes, and later descriptors move up one position.
void CControlSpecList::removeById(uint32_t id)
{
    Node* previous = nullptr;
    for (Node* node = m_head; node; previous = node, node = node->next)
    {
        if (node->spec.id != id)
            continue;
        (previous ? previous->next : m_head) = node->next;
        // Removing the last node moves the tail back, to null if the list is now empty.
        if (m_tail == node)
            m_tail = previous;
        delete node;
        --m_count;
        return;
    }
}

void CControlSpecList::removeAll()
{
    while (m_head)
    {
        Node* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    m_tail = nullptr;
    m_count = 0;
}
