#pragma once

namespace cmn
{

/** How a FullClientDialog shows itself; known there as FullClientDialog::Options. It stands
    alone so that the processor's dialog hook can take it without pulling in the dialog.

    The frame's dialogs use forDialog(), its message boxes forMessageBox(); the with...
    functions change one field of a copy.
*/
struct FullClientDialogOptions
{
    /** Above 0 the covered area is dimmed (by a fixed amount). */
    float dimBackground = 0.0f;

    /** A dismiss button in the title bar closes the dialog. */
    bool withDismissButton = false;

    /** Together with withDismissButton: a click outside the panel or Escape closes the dialog,
        and mouse events may reach the editor. */
    bool dismissOnOutsideClick = false;

    /** Dimmed, with a dismiss button, closed by a click outside or Escape. */
    static constexpr FullClientDialogOptions forDialog() noexcept { return { 0.25f, true, true }; }

    /** Dimmed, with a dismiss button; only a button of the content or the dismiss button closes it. */
    static constexpr FullClientDialogOptions forMessageBox() noexcept { return { 0.25f, true, false }; }

    constexpr FullClientDialogOptions withDimming (float amount) const noexcept
    {
        auto copy = *this;
        copy.dimBackground = amount;
        return copy;
    }

    constexpr FullClientDialogOptions withDismissButtonShown (bool shown) const noexcept
    {
        auto copy = *this;
        copy.withDismissButton = shown;
        return copy;
    }

    constexpr FullClientDialogOptions withOutsideClickClosing (bool closes) const noexcept
    {
        auto copy = *this;
        copy.dismissOnOutsideClick = closes;
        return copy;
    }
};

} // namespace cmn
