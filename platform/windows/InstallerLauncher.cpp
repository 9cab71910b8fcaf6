#include "platform/InstallerLauncher.h"

#include <windows.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace platform
{

namespace
{
    /** The chain that WinVerifyTrust built for the signer holds under the Authenticode policy.
        Asked again because Wine's WinVerifyTrust answers success for a chain that ends in an
        untrusted root (a self-signed certificate) although its own chain policy refuses it; on
        Windows this repeats what WinVerifyTrust has checked. */
    bool chainHoldsAuthenticodePolicy (PCCERT_CHAIN_CONTEXT chain)
    {
        CERT_CHAIN_POLICY_PARA policy {};
        policy.cbSize = sizeof (policy);
        CERT_CHAIN_POLICY_STATUS status {};
        status.cbSize = sizeof (status);
        return ::CertVerifyCertificateChainPolicy (CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy, &status) && status.dwError == 0;
    }

    /** The simple display name of the certificate that signed the file, when the signature is
        valid and chains to a trusted root (WinVerifyTrust's Authenticode check); else empty. The
        name comes from the very signature that was verified, not from a second reading of the
        file. */
    juce::String getTrustedSignerName (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        WINTRUST_FILE_INFO fileInfo {};
        fileInfo.cbStruct = sizeof (fileInfo);
        fileInfo.pcwszFilePath = path.toWideCharPointer();

        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        WINTRUST_DATA data {};
        data.cbStruct = sizeof (data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_NONE;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;

        juce::String name;

        if (::WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &data) == ERROR_SUCCESS)
            if (auto* provider = ::WTHelperProvDataFromStateData (data.hWVTStateData))
                if (auto* signer = ::WTHelperGetProvSignerFromChain (provider, 0, FALSE, 0);
                    signer != nullptr && signer->pChainContext != nullptr && chainHoldsAuthenticodePolicy (signer->pChainContext))
                    if (auto* certificate = ::WTHelperGetProvCertFromChain (signer, 0); certificate != nullptr && certificate->pCert != nullptr)
                    {
                        wchar_t text[256] = {};

                        if (::CertGetNameStringW (certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, text, 256) > 1)
                            name = juce::String (text);
                    }

        data.dwStateAction = WTD_STATEACTION_CLOSE;
        ::WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &data);
        return name;
    }
}

bool startSignedInstaller (const juce::File& installer, const juce::String& publisher)
{
    if (publisher.isEmpty() || ! installer.existsAsFile() || getTrustedSignerName (installer) != publisher)
        return false;

    const auto result = ::ShellExecuteW (nullptr, nullptr, installer.getFullPathName().toWideCharPointer(), nullptr, nullptr, SW_SHOWDEFAULT);
    return reinterpret_cast<INT_PTR> (result) > 32;
}

} // namespace platform
