// The user's own folders. With HOME unset the home folder comes from the password database:
// a guessed folder such as /tmp could be made first by another user.
#pragma once

#include <string>

namespace platform {

// $HOME when it is an absolute path, else the password database's entry; "" when neither.
std::string HomeFolder();

// $variable when it is an absolute path, else the home folder followed by belowHome
// ("/.local/share"); "" when there is no home.
std::string XdgFolder(const char* variable, const char* belowHome);

}  // namespace platform
