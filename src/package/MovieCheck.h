// Whether a form's movie can be what its header declares, checked without a second copy of it.
// The player shows a movie cut short as a blank window and a compressed body that does not inflate
// as its own error page; the host says which form it is instead.
#pragma once

#include <string>

class CPackageForm;

namespace kiv::package {

// Why the movie cannot be played: its compressed body does not inflate to the length field, or
// the file is shorter than the field. Empty when neither (other faults are the player's to find).
std::string MovieBodyDamage(const CPackageForm& form);

} // namespace kiv::package
