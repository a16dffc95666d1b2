/*
 * Finds which hand a source path belongs to by its leading user path, ignoring case, and gives
 * that user path's length so callers can split off the component path.
 */
#include "input/model/binding_walk.h"

#include "input/model/names.h"

namespace olva::input {

namespace {
constexpr std::string_view kUserPaths[] = {"/user/hand/left", "/user/hand/right"};  // by Hand
}  // namespace

std::optional<Hand> HandOfSourcePath(std::string_view path) noexcept
{
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const std::string_view userPath = kUserPaths[static_cast<int>(hand)];
        if (path.size() >= userPath.size() && EqualsIgnoreCase(path.substr(0, userPath.size()), userPath)) {
            return hand;
        }
    }
    return std::nullopt;
}

std::size_t UserPathLength(Hand hand) noexcept
{
    // The length is the table entry's: 15 for the left hand, 16 for the right.
    return kUserPaths[static_cast<int>(hand)].size();
}

}  // namespace olva::input
