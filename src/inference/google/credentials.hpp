#pragma once

#include <mutex>
#include <string>

namespace velmora::inference::google {

struct Access {
    std::string token;
    /// The project that a user's own login names for quota; may be empty.
    std::string quota_project;
};

/// Google's application default credentials: a service account or a user, from the file that
/// `GOOGLE_APPLICATION_CREDENTIALS` names, else from gcloud's. No metadata server is asked.
/// Thread-safe.
class Credentials {
public:
    /// A token with some minutes left. Throws, saying what to do, when none can be had.
    Access access();

private:
    std::mutex mutex_;
    Access cached_;
    /// On the wall clock, which goes on while the machine is suspended.
    double renew_at_s_ = 0;
};

}  // namespace velmora::inference::google
