#pragma once

#include <string>

namespace sim {

/// What the login records on the calling thread's stack hold, as a trace field: the frames of
/// the calls that led to the SDK are searched for records filled for the card reader (size, mode
/// and the reader's ids), wherever the tool keeps them. " login_password=held" when one holds
/// `password` (the one the reader accepts), else "=zero" when one has an all-zero password field,
/// else "=absent". What the gaps between live locals hold of earlier calls may look like a record
/// too; only these two contents count.
std::string loginRecordsOnStack(const std::string& password);

} // namespace sim
