// A member that leaves its aggregate movable but not copyable.
//
// Parse trees point into the token stream they were parsed from, and models point into parse
// trees; moving keeps those pointers valid (an array's elements stay where they are), a copy
// would make a second tree that the models do not point into. A `MoveOnly` member makes such a
// copy a compile error rather than a quiet dangling pointer.
#pragma once

namespace faultmark {

struct MoveOnly {
  MoveOnly() = default;
  MoveOnly(const MoveOnly&) = delete;
  MoveOnly& operator=(const MoveOnly&) = delete;
  MoveOnly(MoveOnly&&) = default;
  MoveOnly& operator=(MoveOnly&&) = default;
};

}  // namespace faultmark
