#pragma once

// Who serves a virtual COM port. Its link (<registry folder>/zeko_COM<n>) points at a
// pseudo-terminal that lives only as long as the process serving it; a process that is killed
// cannot remove the link, and the pseudo-terminal's number then goes to whatever process opens
// one next. So the process serving a port holds a lock on the file beside the link
// (zeko_COM<n>.lock) while the link stands: the lock dies with the process, and a link whose
// lock nobody holds has no owner and is removed before anyone is led through it.
//
// The locks belong to the open file, not to the process, so two ports of one process, or a
// look by the same process, never take each other's lock away.

#include <string>

class PortLinkOwner {
public:
    // Claims the link at `link` for this object's lifetime (the link itself is the caller's to
    // make and remove). Waits while another process removes an orphaned link there.
    explicit PortLinkOwner(const std::string& link);
    ~PortLinkOwner();
    PortLinkOwner(const PortLinkOwner&) = delete;
    PortLinkOwner& operator=(const PortLinkOwner&) = delete;

    bool claimed() const { return fd_ >= 0; }

    // Removes the link at `link` when it is a symbolic link that no living process claims;
    // true when it was removed.
    static bool RemoveIfOrphaned(const std::string& link);

private:
    int fd_ = -1;
};
