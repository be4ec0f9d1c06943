/*
 * Keeps the two place lists: recordJump pushes onto back and empties forward, while goBack and
 * goForward take the last place of one list and push the current place onto the other.
 */
#include "viewer/JumpHistory.h"

void JumpHistory::push(QList<ViewPlace> &list, const ViewPlace &place)
{
    if (!list.isEmpty() && list.last() == place)
        return;
    list.append(place);
    // An append adds only one place, so one removal from the front brings the list back to kLimit.
    if (list.size() > kLimit)
        list.removeFirst();
}

void JumpHistory::recordJump(const ViewPlace &from)
{
    push(m_back, from);
    m_forward.clear();
}

std::optional<ViewPlace> JumpHistory::goBack(const std::optional<ViewPlace> &current)
{
    if (m_back.isEmpty())
        return std::nullopt;
    const ViewPlace place = m_back.takeLast();
    if (current)
        push(m_forward, *current);
    return place;
}

std::optional<ViewPlace> JumpHistory::goForward(const std::optional<ViewPlace> &current)
{
    if (m_forward.isEmpty())
        return std::nullopt;
    const ViewPlace place = m_forward.takeLast();
    if (current)
        push(m_back, *current);
    return place;
}

void JumpHistory::clear()
{
    m_back.clear();
    m_forward.clear();
}
