// The path half of MeshSearch: Detour's A* over arrays indexed by polygon and the funnel
// that pulls a corridor's corners. The nearest-polygon half is in MeshSearch.cpp.
#include "engine/nav/detail/MeshSearch.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace engine::nav::detail {
namespace {

// Detour's A* weighs the straight distance still to go a little under its length.
constexpr float kHeuristicScale = 0.999f;
// A node is in the heap while kOpen is set. With neither flag set it has not been reached in the
// current search.
constexpr unsigned char kOpen = 1;
constexpr unsigned char kClosed = 2;

}  // namespace

// Searches from the start polygon and writes the corridor of polygon refs, start first. If the end
// cannot be reached, the corridor leads to the reached polygon nearest to it and the status says
// partial.
dtStatus MeshSearch::FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                              const float* endPos, const dtQueryFilter& filter, dtPolyRef* path,
                              int* pathCount, int maxPath) const {
    if (!ownPaths) {
        return query->findPath(startRef, endRef, startPos, endPos, &filter, path, pathCount,
                               maxPath);
    }
    *pathCount = 0;
    if (!mesh->isValidPolyRef(startRef) || !mesh->isValidPolyRef(endRef) || startPos == nullptr ||
        !dtVisfinite(startPos) || endPos == nullptr || !dtVisfinite(endPos) || path == nullptr ||
        maxPath <= 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    if (startRef == endRef) {
        path[0] = startRef;
        *pathCount = 1;
        return DT_SUCCESS;
    }

    // A new stamp makes every node of earlier searches count as untouched, with no clearing. When
    // the counter wraps to 0 the stamps are reset, or a node from long ago could match the current
    // search.
    if (++searchStamp == 0) {
        for (Node& node : nodes) {
            node.stamp = 0;
        }
        searchStamp = 1;
    }
    heapSize = 0;
    // Resets a node on its first use in this search. Only the stamp and flags are renewed; its
    // other fields stay stale until the node is opened.
    const auto touch = [this](int index) -> Node& {
        Node& node = nodes[index];
        if (node.stamp != searchStamp) {
            node.stamp = searchStamp;
            node.flags = 0;
        }
        return node;
    };
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    // Nodes, areas and steps are indexed by the polygon's number within its tile. The refs written
    // at the end are rebuilt from the one tile, so the search stays inside it.
    const int start = static_cast<int>(mesh->decodePolyIdPoly(startRef));
    const int end = static_cast<int>(mesh->decodePolyIdPoly(endRef));

    Node& first = touch(start);
    dtVcopy(first.pos, startPos);
    // No polygon has index -1, so it ends the walk back along parents.
    first.parent = -1;
    first.cost = 0.0f;
    first.total = dtVdist(startPos, endPos) * kHeuristicScale;
    first.flags = kOpen;
    HeapPush(start);
    // The fallback goal: the reached node with the smallest estimate to the end.
    int lastBest = start;
    float lastBestCost = first.total;

    while (heapSize > 0) {
        const int best = HeapPop();
        Node& current = nodes[best];
        current.flags = static_cast<unsigned char>((current.flags & ~kOpen) | kClosed);
        // Tested when the end leaves the heap, not when it is first reached, because a cheaper way
        // to it may still be waiting there.
        if (best == end) {
            lastBest = best;
            break;
        }
        const float stepCost = filter.getAreaCost(areas[best]);
        // The steps of all polygons lie in one array. With firstStep[4] = 10 and firstStep[5] =
        // 13, polygon 4 owns steps 10, 11 and 12.
        for (int k = firstStep[best]; k < firstStep[best + 1]; ++k) {
            const Step& step = steps[k];
            const int next = step.to;
            if (next == current.parent) {
                continue;  // never straight back
            }
            if ((step.toFlags & include) == 0 || (step.toFlags & exclude) != 0) {
                continue;
            }
            Node& node = touch(next);
            if (node.flags == 0) {
                // The position stays put even if a cheaper way through another edge turns up
                // later, so a polygon's estimate does not change during the search.
                dtVcopy(node.pos, step.middle);  // placed where it was first reached
            }
            float cost;
            float heuristic;
            const float curCost = dtVdist(current.pos, node.pos) * stepCost;
            if (next == end) {
                // The last stretch to endPos is added to the real cost, leaving nothing to
                // estimate. With 5 spent so far, 2 to the edge and 3 beyond it, the total is 10.
                const float endCost = dtVdist(node.pos, endPos) * filter.getAreaCost(step.toArea);
                cost = current.cost + curCost + endCost;
                heuristic = 0.0f;
            } else {
                cost = current.cost + curCost;
                heuristic = dtVdist(node.pos, endPos) * kHeuristicScale;
            }
            const float total = cost + heuristic;
            // A tie keeps the way found first. As the estimate is fixed, comparing totals amounts
            // to comparing costs.
            if ((node.flags & (kOpen | kClosed)) != 0 && total >= node.total) {
                continue;
            }
            node.parent = best;
            // A closed polygon reached more cheaply is opened again, so its neighbours get the
            // better cost too.
            node.flags = static_cast<unsigned char>(node.flags & ~kClosed);
            node.cost = cost;
            node.total = total;
            if ((node.flags & kOpen) != 0) {
                // Its total has just dropped, so the entry can only need to move up from where it
                // is.
                HeapUp(node.heapIndex, {total, next});
            } else {
                node.flags |= kOpen;
                HeapPush(next);
            }
            // Compares the estimate alone, not the total: what counts for a partial path is
            // closeness to the end.
            if (heuristic < lastBestCost) {
                lastBestCost = heuristic;
                lastBest = next;
            }
        }
    }

    // The corridor from the start to the best node; when it is too long, its first part.
    int length = 0;
    for (int n = lastBest; n >= 0; n = nodes[n].parent) {
        ++length;
    }
    int n = lastBest;
    // With length 10 and maxPath 8 this steps back twice, so n is the eighth polygon from the
    // start and the first eight are written.
    for (int skip = length; skip > maxPath; --skip) {
        n = nodes[n].parent;
    }
    const dtPolyRef base = mesh->getPolyRefBase(tile);
    const int written = std::min(length, maxPath);
    // Filled from the back, because parent links run from the goal to the start.
    for (int i = written - 1; i >= 0; --i) {
        path[i] = base | static_cast<dtPolyRef>(n);
        n = nodes[n].parent;
    }
    *pathCount = written;
    dtStatus status = DT_SUCCESS;
    if (length > maxPath) {
        status |= DT_BUFFER_TOO_SMALL;
    }
    if (lastBest != end) {
        status |= DT_PARTIAL_RESULT;
    }
    return status;
}

// The node's total has to be set before this call, since the heap entry copies it.
void MeshSearch::HeapPush(int node) const {
    HeapUp(heapSize++, {nodes[node].total, node});
}

// Needs a heap that is not empty. The last entry is taken out of its slot and placed again from
// the root down.
int MeshSearch::HeapPop() const {
    const int top = heap[0].node;
    --heapSize;
    if (heapSize > 0) {
        HeapDown(0, heap[heapSize]);
    }
    return top;
}

// Moves larger parents down into the gap and writes the entry once at the end. From position 5 it
// looks at 2, then 0. Each move updates heapIndex, which FindPath relies on to find an open node's
// place.
void MeshSearch::HeapUp(int position, HeapEntry entry) const {
    HeapEntry* const entries = heap.data();
    int parent = (position - 1) / 2;
    while (position > 0 && entries[parent].total > entry.total) {
        entries[position] = entries[parent];
        nodes[entries[position].node].heapIndex = position;
        position = parent;
        parent = (position - 1) / 2;
    }
    entries[position] = entry;
    nodes[entry.node].heapIndex = position;
}

void MeshSearch::HeapDown(int position, HeapEntry entry) const {
    // Down to a leaf along the smaller children (the right one only when strictly smaller),
    // then up again: Detour's order. An endless total past the end stands for a missing
    // right child.
    HeapEntry* const entries = heap.data();
    // Needs a slot at heapSize. In HeapPop that is the one just vacated, and its entry came in by
    // value, so overwriting it loses nothing.
    entries[heapSize].total = std::numeric_limits<float>::infinity();
    int child = position * 2 + 1;
    while (child < heapSize) {
        // With heapSize 2 the root's left child is 1 and the right would be 2, which holds
        // infinity, so the left one is taken.
        child += entries[child].total > entries[child + 1].total ? 1 : 0;
        entries[position] = entries[child];
        nodes[entries[position].node].heapIndex = position;
        position = child;
        child = position * 2 + 1;
    }
    HeapUp(position, entry);
}

// Turns a corridor of polygons into corner points of three floats each, from the start to the end
// point, both first brought to the nearest point of their polygons.
dtStatus MeshSearch::StraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                  int pathSize, float* straightPath, int* straightPathCount,
                                  int maxStraightPath) const {
    if (!ownPaths) {
        return query->findStraightPath(startPos, endPos, path, pathSize, straightPath, nullptr,
                                       nullptr, straightPathCount, maxStraightPath);
    }
    *straightPathCount = 0;
    if (startPos == nullptr || !dtVisfinite(startPos) || endPos == nullptr ||
        !dtVisfinite(endPos) || path == nullptr || pathSize <= 0 || path[0] == 0 ||
        straightPath == nullptr || maxStraightPath <= 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    // The portal between each polygon and the next; a corridor that leaves the tile or
    // steps between unlinked polygons is Detour's to cut short.
    portals.clear();
    // Portal i lies between path[i] and path[i + 1], so there is one fewer than there are
    // polygons, and none for a single polygon.
    for (int i = 0; i + 1 < pathSize; ++i) {
        const int from = IndexOf(path[i]);
        const int to = IndexOf(path[i + 1]);
        const Step* step = from >= 0 && to >= 0 ? StepBetween(from, to) : nullptr;
        if (step == nullptr) {
            return query->findStraightPath(startPos, endPos, path, pathSize, straightPath, nullptr,
                                           nullptr, straightPathCount, maxStraightPath);
        }
        portals.push_back(step);
    }
    float start[3], end[3];
    if (dtStatusFailed(query->closestPointOnPolyBoundary(path[0], startPos, start)) ||
        dtStatusFailed(query->closestPointOnPolyBoundary(path[pathSize - 1], endPos, end))) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }

    // A point as near as Detour's equality to the last one replaces nothing; the end point,
    // or a full buffer, finishes the path.
    int count = 0;
    // DT_IN_PROGRESS means the path goes on; any other status tells the caller to store count and
    // return.
    const auto append = [&](const float* point, bool isEnd) -> dtStatus {
        if (count > 0 && dtVequal(&straightPath[(count - 1) * 3], point)) {
            return DT_IN_PROGRESS;
        }
        dtVcopy(&straightPath[count * 3], point);
        ++count;
        if (count >= maxStraightPath) {
            return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
        }
        return isEnd ? DT_SUCCESS : DT_IN_PROGRESS;
    };
    dtStatus status = append(start, false);
    if (status != DT_IN_PROGRESS) {
        *straightPathCount = count;
        return status;
    }
    if (pathSize > 1) {
        // The funnel: the apex and the two sides narrow portal by portal; when one side
        // would cross the other, its far end becomes a corner and the funnel restarts there.
        float apex[3], left[3], right[3];
        // All three points start together, a funnel of no width. The dtVequal tests below
        // recognise that state and let the next portal set each side.
        dtVcopy(apex, start);
        dtVcopy(left, apex);
        dtVcopy(right, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        bool leftIsEnd = false, rightIsEnd = false;
        for (int i = 0; i < pathSize; ++i) {
            const bool last = i + 1 >= pathSize;
            // On the last turn the end point stands in for both sides of a portal, which brings
            // out any corner still hidden in the funnel.
            const float* portalLeft = last ? end : portals[i]->left;
            const float* portalRight = last ? end : portals[i]->right;
            if (i == 0 && !last) {
                float t;
                // From a point within 0.001 of the portal, its two sides would give no useful
                // funnel.
                if (dtDistancePtSegSqr2D(apex, portalLeft, portalRight, t) < dtSqr(0.001f)) {
                    continue;  // starting right on the first portal
                }
            }
            // The right side moves only inwards. A portal point that would widen the funnel is
            // passed over and the old side stays.
            if (dtTriArea2D(apex, right, portalRight) <= 0.0f) {
                if (dtVequal(apex, right) || dtTriArea2D(apex, left, portalRight) > 0.0f) {
                    dtVcopy(right, portalRight);
                    rightIsEnd = last;
                    rightIndex = i;
                } else {
                    dtVcopy(apex, left);
                    apexIndex = leftIndex;
                    status = append(apex, leftIsEnd);
                    if (status != DT_IN_PROGRESS) {
                        *straightPathCount = count;
                        return status;
                    }
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    leftIndex = rightIndex = apexIndex;
                    // The loop's ++i then goes on just after the portal that gave the corner. If
                    // the left side came from portal 3 and the crossing showed at portal 6,
                    // portals 4 to 6 are looked at again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }
            // The mirror image for the left side, with the area signs reversed; here a crossing
            // makes the right side the corner.
            if (dtTriArea2D(apex, left, portalLeft) >= 0.0f) {
                if (dtVequal(apex, left) || dtTriArea2D(apex, right, portalLeft) < 0.0f) {
                    dtVcopy(left, portalLeft);
                    leftIsEnd = last;
                    leftIndex = i;
                } else {
                    dtVcopy(apex, right);
                    apexIndex = rightIndex;
                    status = append(apex, rightIsEnd);
                    if (status != DT_IN_PROGRESS) {
                        *straightPathCount = count;
                        return status;
                    }
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    // There is room for this point, since a full buffer has already returned. If the last corner
    // equals the end, nothing is added.
    append(end, true);
    *straightPathCount = count;
    // The flag is also set when the end takes the last slot, as with four points and
    // maxStraightPath 4.
    return DT_SUCCESS | (count >= maxStraightPath ? DT_BUFFER_TOO_SMALL : 0);
}

}  // namespace engine::nav::detail
