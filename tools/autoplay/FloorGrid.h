#pragma once
// The automatic player's picture of the floor: a square grid over the ground plane (x, z) that
// marks walkable cells or wall cells, line tests over it, and a cheapest-route search whose
// cells can be made dearer (the ones a guard would see).

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace autoplay {

class FloorGrid {
  public:
    FloorGrid() = default;
    // Covers [min, max] with square cells of `cell` metres; every cell starts unmarked.
    FloorGrid(glm::vec2 min, glm::vec2 max, float cell);

    int Width() const { return width; }
    int Height() const { return height; }
    int Count() const { return width * height; }
    float Cell() const { return cell; }

    // The cell under a point, or -1 outside the grid. Inline: the player's line tests call it
    // millions of times a level.
    int IndexOf(glm::vec2 p) const {
        const float fx = (p.x - origin.x) / cell;
        const float fz = (p.y - origin.y) / cell;
        // Outside first, so that the conversions below stay in range; then the whole cell,
        // rounded down (the same as std::floor for these).
        if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(width) &&
              fz < static_cast<float>(height))) {
            return -1;
        }
        return static_cast<int>(fz) * width + static_cast<int>(fx);
    }
    glm::vec2 Centre(int index) const;
    int X(int index) const { return index % width; }
    int Z(int index) const { return index / width; }
    int At(int x, int z) const {
        return x < 0 || z < 0 || x >= width || z >= height ? -1 : z * width + x;
    }

    bool Marked(int index) const {
        return index >= 0 && marks[static_cast<std::size_t>(index)] != 0;
    }
    void Mark(int index, bool value) { marks[static_cast<std::size_t>(index)] = value ? 1 : 0; }

    // Whether some sample of the segment a-b (every half cell, both ends included) lies in a
    // marked cell; points outside the grid count as marked.
    bool AnyMarkedOn(glm::vec2 a, glm::vec2 b) const;
    // Whether every sample of the segment lies in a marked cell.
    bool AllMarkedOn(glm::vec2 a, glm::vec2 b) const;

  private:
    glm::vec2 origin{0};
    float cell = 1;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> marks;
};

// The cheapest routes from one cell over the marked cells of a grid, eight ways. A step costs
// its length times (1 + penalty of the cell stepped into).
struct Routes {
    std::vector<float> cost;  // infinity where no route reaches
    std::vector<int> from;    // the cell before, -1 at the start and where unreached
};

void FindRoutes(const FloorGrid& floor, int start, const std::vector<float>& penalty, Routes& out);

// The cells from the start to `goal`, both included; empty when the goal is unreached.
std::vector<int> RouteTo(const Routes& routes, int goal);

}  // namespace autoplay
