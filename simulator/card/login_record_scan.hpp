#pragma once

#include <string>

namespace sim {

/// What the login records on the calling thread's stack hold, as a trace field: the frames of
/// the calls that led to the SDK are searched for records filled for the card reader (size, mode
/// and the reader's ids), wherever the tool keeps them. " login_password=absent" when there is
/// none, "=zero" when the password field of every one is all zeros, "=held" when one holds a
/// password.
std::string loginRecordsOnStack();

} // namespace sim
