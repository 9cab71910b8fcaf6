#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** Starts a downloaded installer only when its code signature is valid and names publisher as
    its signer; true when it was started. Windows: WinVerifyTrust, the Authenticode chain policy
    on the chain it built (Wine's WinVerifyTrust alone accepts an untrusted root), the name of
    the certificate it verified, then the shell's default action (ShellExecuteW). Linux runs no downloaded program:
    always false, and the file keeps the permissions it was saved with. */
bool startSignedInstaller (const juce::File& installer, const juce::String& publisher);

} // namespace platform
