// The verification dialog and the About box open and close many times in a
// session: each opening uses the same icon handles instead of loading (and
// leaking) new ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class DialogIcons : public LockScreenTest {};

template <class Form>
void ExpectSameIconsWhenOpenedAgain(const std::function<std::unique_ptr<Form>()>& open) {
  HICON firstSmall = nullptr;
  ULONG_PTR firstClassIcon = 0;
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<Form> form = open();
    ASSERT_TRUE(form);
    const HICON small = reinterpret_cast<HICON>(SendMessageW(form->hwnd(), WM_GETICON, ICON_SMALL, 0));
    const ULONG_PTR classIcon = GetClassLongPtrW(form->hwnd(), GCLP_HICON);
    ASSERT_TRUE(small);
    if (round == 0) {
      firstSmall = small;
      firstClassIcon = classIcon;
    } else {
      EXPECT_EQ(small, firstSmall);
      EXPECT_EQ(classIcon, firstClassIcon);
    }
  }
}

}  // namespace

TEST_F(DialogIcons, VerifyAndAboutLoadTheirIconsOnce) {
  {
    SCOPED_TRACE("verification dialog");
    ExpectSameIconsWhenOpenedAgain<FrmVerify>([] { return FrmVerify::Create([](bool) {}); });
  }
  {
    SCOPED_TRACE("About box");
    ExpectSameIconsWhenOpenedAgain<FrmAbout>([] { return FrmAbout::Create([] {}); });
  }
}
