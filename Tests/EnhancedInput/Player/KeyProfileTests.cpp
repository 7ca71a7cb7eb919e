// The player's key profiles: rows made from registered contexts, remapping a slot (and the mapping
// that follows it), resetting a row, the customised flag, failures that change nothing, and a
// profile saved and loaded again, also with a key that no longer exists.
#include "EnhancedInput/Player/InputTestHarness.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/Paths.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"

using namespace InputTest;

namespace
{
	// Changes a player's key bindings through the user settings and checks the result both in the
	// stored rows and by pressing keys on the simulated device. The tests share one order: make
	// the action and context, start a harness with user settings on, then add the context so that
	// it registers and its rows appear. After that they remap or reset slots, try requests that
	// must fail, or save and start again. The action and context belong to the fixture and not to
	// a harness, so one test can run several players in turn over the same content.
	class KeyProfiles : public ::testing::Test
	{
	protected:
		// A jump action mappable as "Jump" (Movement), on SpaceBar and the gamepad's bottom face button.
		void MakeContent()
		{
			Jump = NewObject<UInputAction>();
			// Action and context are rooted because the fixture's plain pointers would not keep
			// them from garbage collection. TearDown takes them off the root again.
			Jump->AddToRoot();
			Jump->PlayerMappableKeySettings = NewObject<UPlayerMappableKeySettings>(Jump);
			Jump->PlayerMappableKeySettings->Name = TEXT("Jump");
			Jump->PlayerMappableKeySettings->DisplayName = FText::FromString(TEXT("Jump"));
			Jump->PlayerMappableKeySettings->DisplayCategory = FText::FromString(TEXT("Movement"));
			Context = NewObject<UInputMappingContext>();
			Context->AddToRoot();
			// The order of these two calls decides the slots: SpaceBar becomes First and the
			// gamepad button Second, which the tests rely on.
			Context->MapKey(Jump, EKeys::SpaceBar);
			Context->MapKey(Jump, EKeys::Gamepad_FaceButton_Bottom);
		}
		void TearDown() override
		{
			// Jump stays null when a test never called MakeContent. Context is made together with
			// it, so one check covers both.
			if (Jump)
			{
				Jump->RemoveFromRoot();
				Context->RemoveFromRoot();
			}
		}
		static void AddAndRegister(FInputHarness& Harness, UInputMappingContext* InContext)
		{
			FModifyContextOptions Options;
			// With this option, adding the context also registers it with the user settings, and
			// that is what creates the rows.
			Options.bNotifyUserSettings = true;
			Harness.Subsystem()->AddMappingContext(InContext, 0, Options);
		}
		// Tells whether pressing Key makes Action true. The value is read after the tick that sees
		// the press and before the release. The second tick lets the release through, so the next
		// call starts with the key up.
		static bool Jumps(FInputHarness& Harness, UInputAction* Action, const FKey& Key)
		{
			Harness.Device().PressKey(Key);
			Harness.Tick();
			const bool bTriggered = Harness.PlayerInput()->GetActionValue(Action).Get<bool>();
			Harness.Device().ReleaseKey(Key);
			Harness.Tick();
			return bTriggered;
		}

		// Being a fixture member, it outlasts the harnesses of a test, which the saving test needs
		// to find its file again.
		EngineTest::FTempProject Project;
		UInputAction* Jump = nullptr;
		UInputMappingContext* Context = nullptr;
	};
}

TEST_F(KeyProfiles, RegisteringAContextMakesARowPerMappingNameWithOneMappingPerSlot)
{
	MakeContent();
	FInputHarness Harness(true);
	UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
	ASSERT_NE(Settings, nullptr);
	EXPECT_EQ(Settings->GetCurrentKeyProfileIdentifier(), TEXT("Default"));
	AddAndRegister(Harness, Context);
	EXPECT_TRUE(Settings->IsMappingContextRegistered(Context));

	const FKeyMappingRow* Row = Settings->FindMappingsInRow(TEXT("Jump"));
	ASSERT_NE(Row, nullptr);
	ASSERT_EQ(Row->Mappings.Num(), 2);
	EXPECT_EQ(Row->Mappings[0].GetSlot(), EPlayerMappableKeySlot::First);
	EXPECT_EQ(Row->Mappings[0].GetDefaultKey(), EKeys::SpaceBar);
	EXPECT_EQ(Row->Mappings[1].GetSlot(), EPlayerMappableKeySlot::Second);
	EXPECT_EQ(Row->Mappings[1].GetCurrentKey(), EKeys::Gamepad_FaceButton_Bottom);
	EXPECT_EQ(Row->Mappings[0].GetDisplayCategory().ToString(), TEXT("Movement"));
	EXPECT_FALSE(Row->Mappings[0].IsCustomized());

	// A keyboard query sees the keyboard slot only.
	const UEnhancedPlayerMappableKeyProfile* Profile = Settings->GetCurrentKeyProfile();
	FPlayerMappableKeyQueryOptions Keyboard;
	// W is mapped nowhere. It stands for its kind of device, so the query gives SpaceBar and
	// leaves the gamepad button out.
	Keyboard.KeyToMatch = EKeys::W;
	TArray<FKey> Keys;
	EXPECT_EQ(Profile->QueryPlayerMappedKeys(Keyboard, Keys), 1);
	EXPECT_EQ(Keys, TArray<FKey>{EKeys::SpaceBar});
	TArray<FName> Names;
	// The lookup the other way round: from a key to the names of the rows that use it.
	Profile->GetMappingNamesForKey(EKeys::SpaceBar, Names);
	EXPECT_EQ(Names, TArray<FName>{FName(TEXT("Jump"))});
}

TEST_F(KeyProfiles, RemappingASlotMovesTheActionToTheNewKeyAndResettingTheRowBringsItBack)
{
	MakeContent();
	FInputHarness Harness(true);
	UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
	ASSERT_NE(Settings, nullptr);
	AddAndRegister(Harness, Context);
	int32 Changes = 0;
	Settings->OnSettingsChanged.AddLambda([&Changes](UEnhancedInputUserSettings*) { ++Changes; });
	// Shows that the original key works before anything is remapped, so that its silence
	// afterwards means something.
	ASSERT_TRUE(Jumps(Harness, Jump, EKeys::SpaceBar));

	FMapPlayerKeyArgs Args;
	Args.MappingName = TEXT("Jump");
	Args.Slot = EPlayerMappableKeySlot::First;
	Args.NewKey = EKeys::J;
	FGameplayTagContainer Failures;
	Settings->MapPlayerKey(Args, Failures);
	EXPECT_TRUE(Failures.IsEmpty());
	// One successful remap announces one change.
	EXPECT_EQ(Changes, 1);
	// The pointer is kept and read again after the later calls. Those change the mappings inside
	// this row, while the row itself stays.
	const FKeyMappingRow* Row = Settings->FindMappingsInRow(TEXT("Jump"));
	EXPECT_TRUE(Row->FindSlot(EPlayerMappableKeySlot::First)->IsCustomized());
	EXPECT_FALSE(Row->FindSlot(EPlayerMappableKeySlot::Second)->IsCustomized());
	EXPECT_TRUE(Jumps(Harness, Jump, EKeys::J)) << "the remapped key acts from the next frame";
	EXPECT_FALSE(Jumps(Harness, Jump, EKeys::SpaceBar));
	EXPECT_TRUE(Jumps(Harness, Jump, EKeys::Gamepad_FaceButton_Bottom)) << "the other slot is untouched";

	// A third slot is made on demand.
	Args.Slot = EPlayerMappableKeySlot::Third;
	Args.NewKey = EKeys::RightMouseButton;
	Settings->MapPlayerKey(Args, Failures);
	// Args leaves bCreateMatchingSlotIfNeeded at its default here, and the slot is added. The
	// failure test sets it to false and gets an error for a missing slot instead.
	EXPECT_EQ(Row->Mappings.Num(), 3);
	EXPECT_TRUE(Jumps(Harness, Jump, EKeys::RightMouseButton));

	FMapPlayerKeyArgs ResetArgs;
	// A reset needs just the row's name, as it covers all slots of the row.
	ResetArgs.MappingName = TEXT("Jump");
	Settings->ResetAllPlayerKeysInRow(ResetArgs, Failures);
	EXPECT_TRUE(Failures.IsEmpty());
	for (const FPlayerKeyMapping& Mapping : Row->Mappings)
	{
		EXPECT_FALSE(Mapping.IsCustomized()) << int32(Mapping.GetSlot());
	}
	EXPECT_TRUE(Jumps(Harness, Jump, EKeys::SpaceBar));
	EXPECT_FALSE(Jumps(Harness, Jump, EKeys::J));
	EXPECT_FALSE(Jumps(Harness, Jump, EKeys::RightMouseButton)) << "the made slot has no default key";
}

TEST_F(KeyProfiles, AnUnknownMappingNameSlotProfileOrKeyFailsWithAReasonAndChangesNothing)
{
	MakeContent();
	FInputHarness Harness(true);
	UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
	ASSERT_NE(Settings, nullptr);
	AddAndRegister(Harness, Context);
	// Counts announcements over the whole test; it must still be 0 after the failed requests.
	int32 Changes = 0;
	Settings->OnSettingsChanged.AddLambda([&Changes](UEnhancedInputUserSettings*) { ++Changes; });

	struct FCase
	{
		const char* Label;
		FMapPlayerKeyArgs Args;
		FGameplayTag Reason;
	};
	auto MakeArgs = [](FName Name, EPlayerMappableKeySlot Slot, FKey Key, const TCHAR* Profile, bool bCreate)
	{
		FMapPlayerKeyArgs Args;
		Args.MappingName = Name;
		Args.Slot = Slot;
		Args.NewKey = Key;
		Args.ProfileIdString = Profile;
		Args.bCreateMatchingSlotIfNeeded = bCreate;
		return Args;
	};
	// Each case is wrong in one respect and valid otherwise, so the expected reason cannot stem
	// from a different check. "missing slot" depends on its last argument: with true, the slot
	// would be made on demand.
	const FCase Cases[] = {
		{"unknown name", MakeArgs(TEXT("Fly"), EPlayerMappableKeySlot::First, EKeys::J, TEXT(""), true), EnhancedInputFailureReasons::InvalidMappingName()},
		{"unknown profile", MakeArgs(TEXT("Jump"), EPlayerMappableKeySlot::First, EKeys::J, TEXT("Elsewhere"), true), EnhancedInputFailureReasons::NoKeyProfile()},
		{"unspecified slot", MakeArgs(TEXT("Jump"), EPlayerMappableKeySlot::Unspecified, EKeys::J, TEXT(""), true), EnhancedInputFailureReasons::InvalidSlot()},
		{"missing slot", MakeArgs(TEXT("Jump"), EPlayerMappableKeySlot::Fifth, EKeys::J, TEXT(""), false), EnhancedInputFailureReasons::NoMatchingMappings()},
		{"unknown key", MakeArgs(TEXT("Jump"), EPlayerMappableKeySlot::First, FKey(TEXT("Warp")), TEXT(""), true), EnhancedInputFailureReasons::InvalidKey()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// Fresh for each case, since a tag left from an earlier failure could satisfy the check.
		FGameplayTagContainer Failures;
		Settings->MapPlayerKey(Case.Args, Failures);
		EXPECT_TRUE(Failures.HasTagExact(Case.Reason));
		const FKeyMappingRow* Row = Settings->FindMappingsInRow(TEXT("Jump"));
		// Still the two mappings from the context: the failed request neither added a slot nor
		// altered the first one.
		ASSERT_EQ(Row->Mappings.Num(), 2);
		EXPECT_FALSE(Row->Mappings[0].IsCustomized());
	}
	FGameplayTagContainer Failures;
	FMapPlayerKeyArgs Reset;
	Reset.MappingName = TEXT("Fly");
	Settings->ResetAllPlayerKeysInRow(Reset, Failures);
	EXPECT_TRUE(Failures.HasTagExact(EnhancedInputFailureReasons::InvalidMappingName()));
	// Covers the five remaps and the reset above, none of which may announce a change.
	EXPECT_EQ(Changes, 0);
	EXPECT_FALSE(Settings->SetKeyProfile(TEXT("Elsewhere")));
}

TEST_F(KeyProfiles, AProfileIsSavedAndLoadedAgainAndAKeyThatNoLongerExistsKeepsTheDefault)
{
	// The content is made once and used by three harnesses in turn. Each block ends its player, so
	// the next one has to get the settings from the save file.
	MakeContent();
	{
		FInputHarness Harness(true);
		UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
		ASSERT_NE(Settings, nullptr);
		AddAndRegister(Harness, Context);
		FMapPlayerKeyArgs Args;
		Args.MappingName = TEXT("Jump");
		// The second slot is changed and the first left alone, so the reload can show that the
		// customised flag is restored per slot.
		Args.Slot = EPlayerMappableKeySlot::Second;
		Args.NewKey = EKeys::Gamepad_FaceButton_Top;
		FGameplayTagContainer Failures;
		Settings->MapPlayerKey(Args, Failures);
		ASSERT_TRUE(Settings->SaveSettings());
	}
	{
		FInputHarness Harness(true);
		UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
		ASSERT_NE(Settings, nullptr);
		EXPECT_TRUE(Settings->WasLoaded());
		// The settings were loaded before this context was registered, so registering must bring
		// back the saved key and not overwrite it with the default.
		AddAndRegister(Harness, Context);
		const FKeyMappingRow* Row = Settings->FindMappingsInRow(TEXT("Jump"));
		ASSERT_NE(Row, nullptr);
		EXPECT_EQ(Row->FindSlot(EPlayerMappableKeySlot::Second)->GetCurrentKey(), EKeys::Gamepad_FaceButton_Top);
		EXPECT_TRUE(Row->FindSlot(EPlayerMappableKeySlot::Second)->IsCustomized());
		EXPECT_FALSE(Row->FindSlot(EPlayerMappableKeySlot::First)->IsCustomized());
		EXPECT_TRUE(Jumps(Harness, Jump, EKeys::Gamepad_FaceButton_Top));
	}

	// A file naming a key that this program does not know (an older or newer key list).
	const FString SavePath = FPaths::Combine(FSaveGameFile::GetSaveGamesDir(), TEXT("EnhancedInputUserSettings.sav"));
	FString Payload;
	ASSERT_TRUE(FSaveGameFile::ReadFile(SavePath, Payload)) << "the settings were saved under the player's slot";
	std::string Text = Payload.ToStdString();
	const size_t At = Text.find("Gamepad_FaceButton_Top");
	// Stops here if the key name is not in the file, since replacing at npos would throw.
	ASSERT_NE(At, std::string::npos) << Text;
	Text.replace(At, std::string("Gamepad_FaceButton_Top").size(), "Gamepad_Paddle9");
	ASSERT_TRUE(FSaveGameFile::WriteFile(SavePath, FString(Text.c_str())));
	{
		// Opened before the harness, because the settings are loaded while it is being built and a
		// warning from that moment has to be counted too.
		FScopedLogCapture Log(false);
		FInputHarness Harness(true);
		UEnhancedInputUserSettings* Settings = Harness.Subsystem()->GetUserSettings();
		ASSERT_NE(Settings, nullptr);
		AddAndRegister(Harness, Context);
		// Registers the context a second time on purpose: the count of 1 below shows that the
		// warning is not repeated.
		Settings->RegisterInputMappingContext(Context);
		const FKeyMappingRow* Row = Settings->FindMappingsInRow(TEXT("Jump"));
		ASSERT_NE(Row, nullptr);
		// The slot falls back to the context's own key, neither the saved Gamepad_FaceButton_Top
		// nor the unknown name.
		EXPECT_EQ(Row->FindSlot(EPlayerMappableKeySlot::Second)->GetCurrentKey(), EKeys::Gamepad_FaceButton_Bottom) << "the default stays";
		EXPECT_EQ(Log.Count(NAME_None, ELogVerbosity::Warning, TEXT("Gamepad_Paddle9")), 1) << *Log.ToString();
	}
}
