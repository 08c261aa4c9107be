// After a skin change every button of the program's dialogs answers a click of the mouse. A
// change tells every form, and so makes a window for each, the hidden ones too; each dialog is
// then shown as the program shows it (the animation maker from inside the animation dialog's
// OK, the player from Open Animation) and each of its buttons is clicked with real mouse input,
// in three skins of the program's own: Glass (hover frames and a glow), Meadow (hover frames)
// and Calm again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Om.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "tests/app/ModalScript.h"
#include "tests/app/ProgramForms.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class SkinChangeButtonsTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    CreateProgramDialogs();
    Application->ProcessMessages();
    delete HovedForm->skSkinMessage1;
    Messages = new TNotingMessage(HovedForm);
    HovedForm->skSkinMessage1 = Messages;
    OpenDialog = new TChosenFile<TskSkinOpenDialog>(HovedForm);
    HovedForm->AapneFilmDialog = OpenDialog;
    SaveDialog = new TChosenFile<TskSkinSaveDialog>(LFForm);
    LFForm->LagreFilmDialog = SaveDialog;
    Folder = std::filesystem::temp_directory_path() / ("skin_change_buttons_" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(Folder);
    ControlTestBase::TearDown();
  }

  // A click in the middle of the button, queued as the window system delivers it: the loop of
  // the window that shows handles it.
  static void Click(TskSkinButton* button) { ClickAt(button, button->Width() / 2, button->Height() / 2); }

  // The form is shown modally, the button clicked once it shows; the form's result.
  static int32_t ClickedAway(TCustomForm* form, TskSkinButton* button) {
    TScript script;
    script.Then([form] { return form->Visible(); }, [button] { Click(button); });
    script.ThenWait([form] { return !form->Visible(); });
    const int32_t result = form->ShowModal();
    EXPECT_TRUE(script.Done());
    return result;
  }

  TNotingMessage* Messages = nullptr;
  TChosenFile<TskSkinOpenDialog>* OpenDialog = nullptr;
  TChosenFile<TskSkinSaveDialog>* SaveDialog = nullptr;
  std::filesystem::path Folder;
};

TEST_F(SkinChangeButtonsTest, EveryButtonOfTheDialogsAnswersTheMouseAfterASkinChange) {
  struct Skin {
    int32_t Index;
    const char* Name;
  };
  for (const Skin& skin : {Skin{5, "Glass"}, Skin{9, "Meadow"}, Skin{0, "Calm"}}) {
    SCOPED_TRACE(skin.Name);
    HovedForm->skSkinData1->SetSkinIndex(skin.Index);
    Application->ProcessMessages();
    ASSERT_EQ(HovedForm->skSkinData1->SkinName, skin.Name);

    // The buttons that close their dialog, each with the result it gives.
    struct Closing {
      TCustomForm* Form;
      TskSkinButton* Button;
      int32_t Result;
    };
    const Closing closing[] = {
        {InterferensForm2D, InterferensForm2D->OkBtn, mrOk},
        {InterferensForm2D, InterferensForm2D->AvbrytKnapp, mrCancel},
        {InterferensForm3D, InterferensForm3D->OkBtn, mrOk},
        {InterferensForm3D, InterferensForm3D->AvbrytKnapp, mrCancel},
        {SliderForm, SliderForm->OKBtn, mrOk},
        {SliderForm, SliderForm->CancelBtn, mrCancel},
        {LFDialog, LFDialog->AvbrytKnapp, mrCancel},
    };
    for (const Closing& c : closing) {
      SCOPED_TRACE(c.Form->Name() + "." + c.Button->Name());
      EXPECT_EQ(ClickedAway(c.Form, c.Button), c.Result);
    }

    // OK of the animation dialog hands over to the maker; Start makes 20 frames of 80 x 60 and
    // saves them: 54 bytes of headers, 1024 of colour table and 60 rows of 21 x 80 bytes.
    const std::string file = (Folder / (std::string(skin.Name) + ".asi")).string();
    SaveDialog->Chosen = file;
    TScript maker;
    maker.Then([] { return LFForm->Visible(); },
               [] {
                 LFForm->EditW->SetText("80");
                 LFForm->EditH->SetText("60");
                 Click(LFForm->StartBtn);
               });
    maker.ThenWait([] { return !LFForm->Visible(); });
    EXPECT_EQ(ClickedAway(LFDialog, LFDialog->OkBtn), mrOk);
    EXPECT_TRUE(maker.Done());
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 54u + 1024u + 60u * 21u * 80u);

    // The player: Play, Stop once it plays, Close once it stands.
    OpenDialog->Chosen = file;
    TScript player;
    player.OnGiveUp = [] { VisFilmForm->StoppBtnClick(nullptr); };
    player.Then([] { return VisFilmForm->Visible(); }, [] { Click(VisFilmForm->SpillBtn); });
    player.Then([] { return VisFilmForm->StoppBtn->Enabled(); }, [] { Click(VisFilmForm->StoppBtn); });
    player.Then([] { return VisFilmForm->LukkBtn->Enabled(); }, [] { Click(VisFilmForm->LukkBtn); });
    player.ThenWait([] { return !VisFilmForm->Visible(); });
    HovedForm->ActionApneFilmExecute(nullptr);
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(VisFilmForm->PlaybackStopped, 1);

    // The about box, made when asked, after the change.
    TScript about;
    about.Then([] { return Screen->ActiveForm() && dynamic_cast<TAboutBox*>(Screen->ActiveForm()); },
               [] { Click(dynamic_cast<TAboutBox*>(Screen->ActiveForm())->skSkinButton1); });
    about.ThenWait([] { return !dynamic_cast<TAboutBox*>(Screen->ActiveForm()); });
    HovedForm->ActionOmExecute(nullptr);
    EXPECT_TRUE(about.Done());
    EXPECT_TRUE(Messages->Shown.empty());
  }
}

}  // namespace
