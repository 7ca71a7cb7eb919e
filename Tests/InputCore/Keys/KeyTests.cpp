// The key list: what each kind of key answers, display names, lookup by name, and the text and JSON
// forms that content and saved settings use.
#include "InputCore/Keys/InputCoreTypes.h"
#include "Object/Reflection/PropertyJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace
{
	// JSON conversion works on a reflected struct, so the key is wrapped in one with a single
	// property.
	struct FKeyHolder
	{
		KSTRUCT(FKeyHolder, KPROPERTY(Key))
		FKey Key;
	};
}

TEST(Keys, EachKindOfKeyAnswersItsFlags)
{
	struct FCase
	{
		// The flags below follow the order of the checks in the loop. Whether a key is digital has
		// no column, since it follows from the others.
		FKey Key;
		bool bGamepad, bMouseButton, bKeyboard, bTouch, bAxis1D, bAxis2D, bRelative;
	};
	const FCase Cases[] = {
		{EKeys::W, false, false, true, false, false, false, false},
		{EKeys::SpaceBar, false, false, true, false, false, false, false},
		{EKeys::LeftMouseButton, false, true, false, false, false, false, false},
		{EKeys::MouseX, false, false, false, false, true, false, true},
		{EKeys::Mouse2D, false, false, false, false, false, true, true},
		{EKeys::Gamepad_FaceButton_Bottom, true, false, false, false, false, false, false},
		{EKeys::Gamepad_LeftX, true, false, false, false, true, false, false},
		{EKeys::Gamepad_Right2D, true, false, false, false, false, true, false},
		{EKeys::Touch1, false, false, false, true, false, false, false},
		{EKeys::Invalid, false, false, false, false, false, false, false},
	};
	for (const FCase& Case : Cases)
	{
		// Names the key in a failure message, as the rows share the same checks.
		SCOPED_TRACE(*Case.Key.ToString());
		EXPECT_EQ(Case.Key.IsValid(), Case.Key != EKeys::Invalid);
		EXPECT_EQ(Case.Key.IsGamepadKey(), Case.bGamepad);
		EXPECT_EQ(Case.Key.IsMouseButton(), Case.bMouseButton);
		EXPECT_EQ(Case.Key.IsKeyboardKey(), Case.bKeyboard);
		EXPECT_EQ(Case.Key.IsTouch(), Case.bTouch);
		EXPECT_EQ(Case.Key.IsAxis1D(), Case.bAxis1D);
		EXPECT_EQ(Case.Key.IsAxis2D(), Case.bAxis2D);
		EXPECT_EQ(Case.Key.IsRelativeAxis(), Case.bRelative);
		// Digital means a valid key that is no axis. Touch1 therefore counts as digital, while the
		// invalid key does not, although its axis flags are off too.
		EXPECT_EQ(Case.Key.IsDigital(), Case.Key.IsValid() && !Case.bAxis1D && !Case.bAxis2D);
	}
	EXPECT_EQ(EKeys::Mouse2D.GetPairedAxisX(), EKeys::MouseX);
	EXPECT_EQ(EKeys::Mouse2D.GetPairedAxisY(), EKeys::MouseY);
	EXPECT_EQ(EKeys::Gamepad_Left2D.GetPairedAxisY(), EKeys::Gamepad_LeftY);
	// The pairing is stored in both directions: a 2D key knows its X and Y axes, and a single axis
	// knows its 2D key.
	EXPECT_EQ(EKeys::GetKeyDetails(EKeys::Gamepad_RightX)->PairedKey2D, EKeys::Gamepad_Right2D);
	// A key without paired axes answers with the invalid key.
	EXPECT_FALSE(EKeys::W.GetPairedAxisX().IsValid());
}

TEST(Keys, DisplayNamesAndLookupByName)
{
	EXPECT_EQ(EKeys::LeftMouseButton.GetDisplayName().ToString(), TEXT("Left Mouse Button"));
	EXPECT_EQ(EKeys::LeftMouseButton.GetDisplayName(false).ToString(), TEXT("LMB"));
	EXPECT_EQ(EKeys::SpaceBar.GetDisplayName().ToString(), TEXT("Space Bar"));
	EXPECT_EQ(EKeys::Zero.GetDisplayName().ToString(), TEXT("0"));
	EXPECT_EQ(EKeys::Invalid.GetDisplayName().ToString(), TEXT("None"));
	// A key that is not in the list has no display name of its own and shows the name it was made
	// from.
	EXPECT_EQ(FKey(TEXT("NoSuchKey")).GetDisplayName().ToString(), TEXT("NoSuchKey"));

	EXPECT_EQ(EKeys::FindKey(TEXT("spacebar")), EKeys::SpaceBar) << "lookup ignores case and gives the listed spelling";
	EXPECT_EQ(EKeys::FindKey(TEXT("Gamepad_Left2D")), EKeys::Gamepad_Left2D);
	EXPECT_FALSE(EKeys::FindKey(TEXT("NoSuchKey")).IsValid());
	// None is the text of the invalid key, not a listed key, so looking it up finds nothing.
	EXPECT_FALSE(EKeys::FindKey(TEXT("None")).IsValid());
	EXPECT_TRUE(FKey(TEXT("w")).IsValid());

	TArray<FKey> All;
	EKeys::GetAllKeys(All);
	// A lower bound, so keys can be added to the list without changing the test.
	EXPECT_GT(All.Num(), 100);
	EXPECT_TRUE(All.Contains(EKeys::Touch10));
	EXPECT_FALSE(All.Contains(EKeys::Invalid));
}

TEST(Keys, JsonAndTextFormsRefuseUnknownNames)
{
	struct FCase
	{
		const char* Json;
		bool bOk;
		FKey Expected;
	};
	// None, an empty string and null are accepted ways to write no key. An unknown name or a value
	// of another type is an error.
	const FCase Cases[] = {
		{R"({"Key": "W"})", true, EKeys::W},
		{R"({"Key": "leftmousebutton"})", true, EKeys::LeftMouseButton},
		{R"({"Key": "None"})", true, EKeys::Invalid},
		{R"({"Key": ""})", true, EKeys::Invalid},
		{R"({"Key": null})", true, EKeys::Invalid},
		{R"({"Key": "Warp"})", false, EKeys::Invalid},
		{R"({"Key": 3})", false, EKeys::Invalid},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Json);
		FKeyHolder Holder;
		// Q is the expected value of no row, so a refused read that touched the field would show,
		// even one that only reset it to the invalid key.
		Holder.Key = EKeys::Q;
		FString Error;
		const bool bOk = FPropertyJson::JsonToStruct(nlohmann::json::parse(Case.Json), FKeyHolder::StaticStruct(), &Holder, &Error);
		EXPECT_EQ(bOk, Case.bOk) << *Error;
		EXPECT_EQ(Holder.Key, Case.bOk ? Case.Expected : EKeys::Q) << "a refused document changes nothing";
		if (!Case.bOk)
		{
			EXPECT_TRUE(Error.Contains(TEXT("Key"))) << *Error;
		}
	}
	FKeyHolder Written;
	Written.Key = EKeys::Gamepad_LeftShoulder;
	EXPECT_EQ(FPropertyJson::StructToJson(FKeyHolder::StaticStruct(), &Written)["Key"], "Gamepad_LeftShoulder");

	FKey Parsed;
	// The closing bracket stands for the text that follows a key inside a larger value. The import
	// advances the pointer past the name and must leave it on the bracket for its caller.
	const TCHAR* Text = TEXT("RightMouseButton)");
	EXPECT_TRUE(FKey::ImportTextItem(Text, &Parsed, nullptr));
	EXPECT_EQ(Parsed, EKeys::RightMouseButton);
	EXPECT_EQ(*Text, ')');
	// A quoted name is unwrapped first, and an unknown one is refused with the name in the error.
	const TCHAR* Unknown = TEXT("\"Blorp\"");
	FString Error;
	EXPECT_FALSE(FKey::ImportTextItem(Unknown, &Parsed, &Error));
	EXPECT_TRUE(Error.Contains(TEXT("Blorp")));
	// Export gives the plain name, the same form that JSON uses.
	EXPECT_EQ(FKey::ExportTextItem(&Written.Key), TEXT("Gamepad_LeftShoulder"));
}
