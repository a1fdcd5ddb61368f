// Work another thread of this program hands to the user-interface thread, which owns every
// window and the contact list.
#pragma once
#include <type_traits>

// Runs work(context) on the user-interface thread and returns when it has finished: a plain
// call there, otherwise one UM_RUNONUITHREAD sent to the main window. A sequence of
// contact-list operations done inside one `work` is one unit: no other change of the list
// comes between.
void RunOnUiThread(void (*work)(void* context), void* context);
template <class Work>
void RunOnUiThread(Work&& work) {
  using Callable = std::remove_reference_t<Work>;
  RunOnUiThread([](void* context) { (*static_cast<Callable*>(context))(); }, static_cast<void*>(&work));
}

// The main window's answer to UM_RUNONUITHREAD: runs the work waiting, if any.
void RunPendingUiRequest();
