/*
 * Defines the input keys and answers questions about them: what kind of key a name stands for, how
 * to show it to a user, and which two axes make up a 2D one. An FKey carries just a name; its
 * details live in one table, built from KeyRows at the first lookup and unchanged after that. The
 * FKey queries go through GetKeyDetails to that table, where names are matched without regard to
 * case. Text and JSON import both end in ResolveKeyName, so the two formats accept the same names
 * and report unknown ones alike.
 */
#include "InputCore/Keys/InputCoreTypes.h"

#include "Core/Containers/Map.h"
#include "Object/Reflection/PropertyText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

// A constant is tied to its row in KeyRows by the name alone. A new key therefore needs both,
// spelled the same; a constant without a row would have no details, so IsValid would return false
// for it. The table makes its own keys from the row names and does not read these constants, so it
// does not depend on their having been constructed first.
const FKey EKeys::MouseX(TEXT("MouseX"));
const FKey EKeys::MouseY(TEXT("MouseY"));
const FKey EKeys::Mouse2D(TEXT("Mouse2D"));
const FKey EKeys::MouseScrollUp(TEXT("MouseScrollUp"));
const FKey EKeys::MouseScrollDown(TEXT("MouseScrollDown"));
const FKey EKeys::MouseWheelAxis(TEXT("MouseWheelAxis"));
const FKey EKeys::LeftMouseButton(TEXT("LeftMouseButton"));
const FKey EKeys::RightMouseButton(TEXT("RightMouseButton"));
const FKey EKeys::MiddleMouseButton(TEXT("MiddleMouseButton"));
const FKey EKeys::ThumbMouseButton(TEXT("ThumbMouseButton"));
const FKey EKeys::ThumbMouseButton2(TEXT("ThumbMouseButton2"));
const FKey EKeys::BackSpace(TEXT("BackSpace"));
const FKey EKeys::Tab(TEXT("Tab"));
const FKey EKeys::Enter(TEXT("Enter"));
const FKey EKeys::Pause(TEXT("Pause"));
const FKey EKeys::CapsLock(TEXT("CapsLock"));
const FKey EKeys::Escape(TEXT("Escape"));
const FKey EKeys::SpaceBar(TEXT("SpaceBar"));
const FKey EKeys::PageUp(TEXT("PageUp"));
const FKey EKeys::PageDown(TEXT("PageDown"));
const FKey EKeys::End(TEXT("End"));
const FKey EKeys::Home(TEXT("Home"));
const FKey EKeys::Left(TEXT("Left"));
const FKey EKeys::Up(TEXT("Up"));
const FKey EKeys::Right(TEXT("Right"));
const FKey EKeys::Down(TEXT("Down"));
const FKey EKeys::Insert(TEXT("Insert"));
const FKey EKeys::Delete(TEXT("Delete"));
const FKey EKeys::Zero(TEXT("Zero"));
const FKey EKeys::One(TEXT("One"));
const FKey EKeys::Two(TEXT("Two"));
const FKey EKeys::Three(TEXT("Three"));
const FKey EKeys::Four(TEXT("Four"));
const FKey EKeys::Five(TEXT("Five"));
const FKey EKeys::Six(TEXT("Six"));
const FKey EKeys::Seven(TEXT("Seven"));
const FKey EKeys::Eight(TEXT("Eight"));
const FKey EKeys::Nine(TEXT("Nine"));
const FKey EKeys::A(TEXT("A"));
const FKey EKeys::B(TEXT("B"));
const FKey EKeys::C(TEXT("C"));
const FKey EKeys::D(TEXT("D"));
const FKey EKeys::E(TEXT("E"));
const FKey EKeys::F(TEXT("F"));
const FKey EKeys::G(TEXT("G"));
const FKey EKeys::H(TEXT("H"));
const FKey EKeys::I(TEXT("I"));
const FKey EKeys::J(TEXT("J"));
const FKey EKeys::K(TEXT("K"));
const FKey EKeys::L(TEXT("L"));
const FKey EKeys::M(TEXT("M"));
const FKey EKeys::N(TEXT("N"));
const FKey EKeys::O(TEXT("O"));
const FKey EKeys::P(TEXT("P"));
const FKey EKeys::Q(TEXT("Q"));
const FKey EKeys::R(TEXT("R"));
const FKey EKeys::S(TEXT("S"));
const FKey EKeys::T(TEXT("T"));
const FKey EKeys::U(TEXT("U"));
const FKey EKeys::V(TEXT("V"));
const FKey EKeys::W(TEXT("W"));
const FKey EKeys::X(TEXT("X"));
const FKey EKeys::Y(TEXT("Y"));
const FKey EKeys::Z(TEXT("Z"));
const FKey EKeys::NumPadZero(TEXT("NumPadZero"));
const FKey EKeys::NumPadOne(TEXT("NumPadOne"));
const FKey EKeys::NumPadTwo(TEXT("NumPadTwo"));
const FKey EKeys::NumPadThree(TEXT("NumPadThree"));
const FKey EKeys::NumPadFour(TEXT("NumPadFour"));
const FKey EKeys::NumPadFive(TEXT("NumPadFive"));
const FKey EKeys::NumPadSix(TEXT("NumPadSix"));
const FKey EKeys::NumPadSeven(TEXT("NumPadSeven"));
const FKey EKeys::NumPadEight(TEXT("NumPadEight"));
const FKey EKeys::NumPadNine(TEXT("NumPadNine"));
const FKey EKeys::Multiply(TEXT("Multiply"));
const FKey EKeys::Add(TEXT("Add"));
const FKey EKeys::Subtract(TEXT("Subtract"));
const FKey EKeys::Decimal(TEXT("Decimal"));
const FKey EKeys::Divide(TEXT("Divide"));
const FKey EKeys::F1(TEXT("F1"));
const FKey EKeys::F2(TEXT("F2"));
const FKey EKeys::F3(TEXT("F3"));
const FKey EKeys::F4(TEXT("F4"));
const FKey EKeys::F5(TEXT("F5"));
const FKey EKeys::F6(TEXT("F6"));
const FKey EKeys::F7(TEXT("F7"));
const FKey EKeys::F8(TEXT("F8"));
const FKey EKeys::F9(TEXT("F9"));
const FKey EKeys::F10(TEXT("F10"));
const FKey EKeys::F11(TEXT("F11"));
const FKey EKeys::F12(TEXT("F12"));
const FKey EKeys::LeftShift(TEXT("LeftShift"));
const FKey EKeys::RightShift(TEXT("RightShift"));
const FKey EKeys::LeftControl(TEXT("LeftControl"));
const FKey EKeys::RightControl(TEXT("RightControl"));
const FKey EKeys::LeftAlt(TEXT("LeftAlt"));
const FKey EKeys::RightAlt(TEXT("RightAlt"));
const FKey EKeys::Semicolon(TEXT("Semicolon"));
const FKey EKeys::Equals(TEXT("Equals"));
const FKey EKeys::Comma(TEXT("Comma"));
const FKey EKeys::Underscore(TEXT("Underscore"));
const FKey EKeys::Hyphen(TEXT("Hyphen"));
const FKey EKeys::Period(TEXT("Period"));
const FKey EKeys::Slash(TEXT("Slash"));
const FKey EKeys::Tilde(TEXT("Tilde"));
const FKey EKeys::LeftBracket(TEXT("LeftBracket"));
const FKey EKeys::Backslash(TEXT("Backslash"));
const FKey EKeys::RightBracket(TEXT("RightBracket"));
const FKey EKeys::Apostrophe(TEXT("Apostrophe"));
const FKey EKeys::Gamepad_LeftX(TEXT("Gamepad_LeftX"));
const FKey EKeys::Gamepad_LeftY(TEXT("Gamepad_LeftY"));
const FKey EKeys::Gamepad_Left2D(TEXT("Gamepad_Left2D"));
const FKey EKeys::Gamepad_RightX(TEXT("Gamepad_RightX"));
const FKey EKeys::Gamepad_RightY(TEXT("Gamepad_RightY"));
const FKey EKeys::Gamepad_Right2D(TEXT("Gamepad_Right2D"));
const FKey EKeys::Gamepad_LeftTriggerAxis(TEXT("Gamepad_LeftTriggerAxis"));
const FKey EKeys::Gamepad_RightTriggerAxis(TEXT("Gamepad_RightTriggerAxis"));
const FKey EKeys::Gamepad_LeftThumbstick(TEXT("Gamepad_LeftThumbstick"));
const FKey EKeys::Gamepad_RightThumbstick(TEXT("Gamepad_RightThumbstick"));
const FKey EKeys::Gamepad_Special_Left(TEXT("Gamepad_Special_Left"));
const FKey EKeys::Gamepad_Special_Right(TEXT("Gamepad_Special_Right"));
const FKey EKeys::Gamepad_FaceButton_Bottom(TEXT("Gamepad_FaceButton_Bottom"));
const FKey EKeys::Gamepad_FaceButton_Right(TEXT("Gamepad_FaceButton_Right"));
const FKey EKeys::Gamepad_FaceButton_Left(TEXT("Gamepad_FaceButton_Left"));
const FKey EKeys::Gamepad_FaceButton_Top(TEXT("Gamepad_FaceButton_Top"));
const FKey EKeys::Gamepad_LeftShoulder(TEXT("Gamepad_LeftShoulder"));
const FKey EKeys::Gamepad_RightShoulder(TEXT("Gamepad_RightShoulder"));
const FKey EKeys::Gamepad_LeftTrigger(TEXT("Gamepad_LeftTrigger"));
const FKey EKeys::Gamepad_RightTrigger(TEXT("Gamepad_RightTrigger"));
const FKey EKeys::Gamepad_DPad_Up(TEXT("Gamepad_DPad_Up"));
const FKey EKeys::Gamepad_DPad_Down(TEXT("Gamepad_DPad_Down"));
const FKey EKeys::Gamepad_DPad_Right(TEXT("Gamepad_DPad_Right"));
const FKey EKeys::Gamepad_DPad_Left(TEXT("Gamepad_DPad_Left"));
const FKey EKeys::Touch1(TEXT("Touch1"));
const FKey EKeys::Touch2(TEXT("Touch2"));
const FKey EKeys::Touch3(TEXT("Touch3"));
const FKey EKeys::Touch4(TEXT("Touch4"));
const FKey EKeys::Touch5(TEXT("Touch5"));
const FKey EKeys::Touch6(TEXT("Touch6"));
const FKey EKeys::Touch7(TEXT("Touch7"));
const FKey EKeys::Touch8(TEXT("Touch8"));
const FKey EKeys::Touch9(TEXT("Touch9"));
const FKey EKeys::Touch10(TEXT("Touch10"));
// Has no name, so GetKeyDetails returns null for it and the queries on it answer false or empty.
const FKey EKeys::Invalid;

namespace
{
	// The source form of one table row, in plain C strings. FKeyTable turns it into an
	// FKeyDetails, which holds real keys and engine strings and also the link from a half axis
	// back to its 2D key.
	struct FKeyRow
	{
		// The key's identity, in the spelling that exports write and imports hand back. Saved data
		// refers to it, so changing it makes older data fail to resolve.
		const char* Name;
		// None marks a keyboard key: IsKeyboardKey has no flag of its own and goes by the absence
		// of the others.
		EKeyFlags Flags;
		// Shown when GetDisplayName is asked for the long form.
		const char* LongName;
		// Meant for tight spaces and not unique: both shift keys show \"Shift\" here, while their
		// long names tell left from right.
		const char* ShortName;
		// The horizontal half of a 2D axis, by row name. An empty text means that the row has no
		// pair, and PairY is then not read.
		const char* PairX;
		// The vertical half; a row that sets PairX has to set this as well.
		const char* PairY;
	};

	// The order of the rows is the order in which GetAllKeys lists the keys. Names must differ by
	// more than their case, since the lookup goes by the lower-case name. The wheel appears twice
	// in different roles: MouseScrollUp and MouseScrollDown are button-like steps, MouseWheelAxis
	// is a relative axis. The gamepad triggers are split in the same way into a button and an
	// axis, for instance Gamepad_LeftTrigger and Gamepad_LeftTriggerAxis.
	const FKeyRow KeyRows[] = {
		{"MouseX", EKeyFlags::Axis1D | EKeyFlags::RelativeAxis, "Mouse X", "Mouse X", "", ""},
		{"MouseY", EKeyFlags::Axis1D | EKeyFlags::RelativeAxis, "Mouse Y", "Mouse Y", "", ""},
		{"Mouse2D", EKeyFlags::Axis2D | EKeyFlags::RelativeAxis, "Mouse XY 2D-Axis", "Mouse XY", "MouseX", "MouseY"},
		{"MouseScrollUp", EKeyFlags::MouseButton, "Mouse Wheel Up", "Wheel Up", "", ""},
		{"MouseScrollDown", EKeyFlags::MouseButton, "Mouse Wheel Down", "Wheel Down", "", ""},
		{"MouseWheelAxis", EKeyFlags::Axis1D | EKeyFlags::RelativeAxis, "Mouse Wheel Axis", "Wheel Axis", "", ""},
		{"LeftMouseButton", EKeyFlags::MouseButton, "Left Mouse Button", "LMB", "", ""},
		{"RightMouseButton", EKeyFlags::MouseButton, "Right Mouse Button", "RMB", "", ""},
		{"MiddleMouseButton", EKeyFlags::MouseButton, "Middle Mouse Button", "MMB", "", ""},
		{"ThumbMouseButton", EKeyFlags::MouseButton, "Thumb Mouse Button", "Thumb 1", "", ""},
		{"ThumbMouseButton2", EKeyFlags::MouseButton, "Thumb Mouse Button 2", "Thumb 2", "", ""},
		{"BackSpace", EKeyFlags::None, "Backspace", "Backspace", "", ""},
		{"Tab", EKeyFlags::None, "Tab", "Tab", "", ""},
		{"Enter", EKeyFlags::None, "Enter", "Enter", "", ""},
		{"Pause", EKeyFlags::None, "Pause", "Pause", "", ""},
		{"CapsLock", EKeyFlags::None, "Caps Lock", "Caps", "", ""},
		{"Escape", EKeyFlags::None, "Escape", "Esc", "", ""},
		{"SpaceBar", EKeyFlags::None, "Space Bar", "Space", "", ""},
		{"PageUp", EKeyFlags::None, "Page Up", "PgUp", "", ""},
		{"PageDown", EKeyFlags::None, "Page Down", "PgDn", "", ""},
		{"End", EKeyFlags::None, "End", "End", "", ""},
		{"Home", EKeyFlags::None, "Home", "Home", "", ""},
		{"Left", EKeyFlags::None, "Left", "Left", "", ""},
		{"Up", EKeyFlags::None, "Up", "Up", "", ""},
		{"Right", EKeyFlags::None, "Right", "Right", "", ""},
		{"Down", EKeyFlags::None, "Down", "Down", "", ""},
		{"Insert", EKeyFlags::None, "Insert", "Ins", "", ""},
		{"Delete", EKeyFlags::None, "Delete", "Del", "", ""},
		{"Zero", EKeyFlags::None, "0", "0", "", ""},
		{"One", EKeyFlags::None, "1", "1", "", ""},
		{"Two", EKeyFlags::None, "2", "2", "", ""},
		{"Three", EKeyFlags::None, "3", "3", "", ""},
		{"Four", EKeyFlags::None, "4", "4", "", ""},
		{"Five", EKeyFlags::None, "5", "5", "", ""},
		{"Six", EKeyFlags::None, "6", "6", "", ""},
		{"Seven", EKeyFlags::None, "7", "7", "", ""},
		{"Eight", EKeyFlags::None, "8", "8", "", ""},
		{"Nine", EKeyFlags::None, "9", "9", "", ""},
		{"A", EKeyFlags::None, "A", "A", "", ""},
		{"B", EKeyFlags::None, "B", "B", "", ""},
		{"C", EKeyFlags::None, "C", "C", "", ""},
		{"D", EKeyFlags::None, "D", "D", "", ""},
		{"E", EKeyFlags::None, "E", "E", "", ""},
		{"F", EKeyFlags::None, "F", "F", "", ""},
		{"G", EKeyFlags::None, "G", "G", "", ""},
		{"H", EKeyFlags::None, "H", "H", "", ""},
		{"I", EKeyFlags::None, "I", "I", "", ""},
		{"J", EKeyFlags::None, "J", "J", "", ""},
		{"K", EKeyFlags::None, "K", "K", "", ""},
		{"L", EKeyFlags::None, "L", "L", "", ""},
		{"M", EKeyFlags::None, "M", "M", "", ""},
		{"N", EKeyFlags::None, "N", "N", "", ""},
		{"O", EKeyFlags::None, "O", "O", "", ""},
		{"P", EKeyFlags::None, "P", "P", "", ""},
		{"Q", EKeyFlags::None, "Q", "Q", "", ""},
		{"R", EKeyFlags::None, "R", "R", "", ""},
		{"S", EKeyFlags::None, "S", "S", "", ""},
		{"T", EKeyFlags::None, "T", "T", "", ""},
		{"U", EKeyFlags::None, "U", "U", "", ""},
		{"V", EKeyFlags::None, "V", "V", "", ""},
		{"W", EKeyFlags::None, "W", "W", "", ""},
		{"X", EKeyFlags::None, "X", "X", "", ""},
		{"Y", EKeyFlags::None, "Y", "Y", "", ""},
		{"Z", EKeyFlags::None, "Z", "Z", "", ""},
		{"NumPadZero", EKeyFlags::None, "Num 0", "Num 0", "", ""},
		{"NumPadOne", EKeyFlags::None, "Num 1", "Num 1", "", ""},
		{"NumPadTwo", EKeyFlags::None, "Num 2", "Num 2", "", ""},
		{"NumPadThree", EKeyFlags::None, "Num 3", "Num 3", "", ""},
		{"NumPadFour", EKeyFlags::None, "Num 4", "Num 4", "", ""},
		{"NumPadFive", EKeyFlags::None, "Num 5", "Num 5", "", ""},
		{"NumPadSix", EKeyFlags::None, "Num 6", "Num 6", "", ""},
		{"NumPadSeven", EKeyFlags::None, "Num 7", "Num 7", "", ""},
		{"NumPadEight", EKeyFlags::None, "Num 8", "Num 8", "", ""},
		{"NumPadNine", EKeyFlags::None, "Num 9", "Num 9", "", ""},
		{"Multiply", EKeyFlags::None, "Num *", "Num *", "", ""},
		{"Add", EKeyFlags::None, "Num +", "Num +", "", ""},
		{"Subtract", EKeyFlags::None, "Num -", "Num -", "", ""},
		{"Decimal", EKeyFlags::None, "Num .", "Num .", "", ""},
		{"Divide", EKeyFlags::None, "Num /", "Num /", "", ""},
		{"F1", EKeyFlags::None, "F1", "F1", "", ""},
		{"F2", EKeyFlags::None, "F2", "F2", "", ""},
		{"F3", EKeyFlags::None, "F3", "F3", "", ""},
		{"F4", EKeyFlags::None, "F4", "F4", "", ""},
		{"F5", EKeyFlags::None, "F5", "F5", "", ""},
		{"F6", EKeyFlags::None, "F6", "F6", "", ""},
		{"F7", EKeyFlags::None, "F7", "F7", "", ""},
		{"F8", EKeyFlags::None, "F8", "F8", "", ""},
		{"F9", EKeyFlags::None, "F9", "F9", "", ""},
		{"F10", EKeyFlags::None, "F10", "F10", "", ""},
		{"F11", EKeyFlags::None, "F11", "F11", "", ""},
		{"F12", EKeyFlags::None, "F12", "F12", "", ""},
		{"LeftShift", EKeyFlags::None, "Left Shift", "Shift", "", ""},
		{"RightShift", EKeyFlags::None, "Right Shift", "Shift", "", ""},
		{"LeftControl", EKeyFlags::None, "Left Ctrl", "Ctrl", "", ""},
		{"RightControl", EKeyFlags::None, "Right Ctrl", "Ctrl", "", ""},
		{"LeftAlt", EKeyFlags::None, "Left Alt", "Alt", "", ""},
		{"RightAlt", EKeyFlags::None, "Right Alt", "Alt", "", ""},
		{"Semicolon", EKeyFlags::None, ";", ";", "", ""},
		{"Equals", EKeyFlags::None, "=", "=", "", ""},
		{"Comma", EKeyFlags::None, ",", ",", "", ""},
		{"Underscore", EKeyFlags::None, "_", "_", "", ""},
		{"Hyphen", EKeyFlags::None, "-", "-", "", ""},
		{"Period", EKeyFlags::None, ".", ".", "", ""},
		{"Slash", EKeyFlags::None, "/", "/", "", ""},
		{"Tilde", EKeyFlags::None, "`", "`", "", ""},
		{"LeftBracket", EKeyFlags::None, "[", "[", "", ""},
		{"Backslash", EKeyFlags::None, "\\", "\\", "", ""},
		{"RightBracket", EKeyFlags::None, "]", "]", "", ""},
		{"Apostrophe", EKeyFlags::None, "'", "'", "", ""},
		{"Gamepad_LeftX", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Left Thumbstick X-Axis", "Left Stick X", "", ""},
		{"Gamepad_LeftY", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Left Thumbstick Y-Axis", "Left Stick Y", "", ""},
		{"Gamepad_Left2D", EKeyFlags::GamepadKey | EKeyFlags::Axis2D, "Gamepad Left Thumbstick 2D-Axis", "Left Stick", "Gamepad_LeftX", "Gamepad_LeftY"},
		{"Gamepad_RightX", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Right Thumbstick X-Axis", "Right Stick X", "", ""},
		{"Gamepad_RightY", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Right Thumbstick Y-Axis", "Right Stick Y", "", ""},
		{"Gamepad_Right2D", EKeyFlags::GamepadKey | EKeyFlags::Axis2D, "Gamepad Right Thumbstick 2D-Axis", "Right Stick", "Gamepad_RightX", "Gamepad_RightY"},
		{"Gamepad_LeftTriggerAxis", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Left Trigger Axis", "Left Trigger Axis", "", ""},
		{"Gamepad_RightTriggerAxis", EKeyFlags::GamepadKey | EKeyFlags::Axis1D, "Gamepad Right Trigger Axis", "Right Trigger Axis", "", ""},
		{"Gamepad_LeftThumbstick", EKeyFlags::GamepadKey, "Gamepad Left Thumbstick Button", "L3", "", ""},
		{"Gamepad_RightThumbstick", EKeyFlags::GamepadKey, "Gamepad Right Thumbstick Button", "R3", "", ""},
		{"Gamepad_Special_Left", EKeyFlags::GamepadKey, "Gamepad Special Left", "Menu Left", "", ""},
		{"Gamepad_Special_Right", EKeyFlags::GamepadKey, "Gamepad Special Right", "Menu Right", "", ""},
		{"Gamepad_FaceButton_Bottom", EKeyFlags::GamepadKey, "Gamepad Face Button Bottom", "Face Bottom", "", ""},
		{"Gamepad_FaceButton_Right", EKeyFlags::GamepadKey, "Gamepad Face Button Right", "Face Right", "", ""},
		{"Gamepad_FaceButton_Left", EKeyFlags::GamepadKey, "Gamepad Face Button Left", "Face Left", "", ""},
		{"Gamepad_FaceButton_Top", EKeyFlags::GamepadKey, "Gamepad Face Button Top", "Face Top", "", ""},
		{"Gamepad_LeftShoulder", EKeyFlags::GamepadKey, "Gamepad Left Shoulder", "LB", "", ""},
		{"Gamepad_RightShoulder", EKeyFlags::GamepadKey, "Gamepad Right Shoulder", "RB", "", ""},
		{"Gamepad_LeftTrigger", EKeyFlags::GamepadKey, "Gamepad Left Trigger", "LT", "", ""},
		{"Gamepad_RightTrigger", EKeyFlags::GamepadKey, "Gamepad Right Trigger", "RT", "", ""},
		{"Gamepad_DPad_Up", EKeyFlags::GamepadKey, "Gamepad D-pad Up", "D-pad Up", "", ""},
		{"Gamepad_DPad_Down", EKeyFlags::GamepadKey, "Gamepad D-pad Down", "D-pad Down", "", ""},
		{"Gamepad_DPad_Right", EKeyFlags::GamepadKey, "Gamepad D-pad Right", "D-pad Right", "", ""},
		{"Gamepad_DPad_Left", EKeyFlags::GamepadKey, "Gamepad D-pad Left", "D-pad Left", "", ""},
		{"Touch1", EKeyFlags::Touch, "Touch 1", "Touch 1", "", ""},
		{"Touch2", EKeyFlags::Touch, "Touch 2", "Touch 2", "", ""},
		{"Touch3", EKeyFlags::Touch, "Touch 3", "Touch 3", "", ""},
		{"Touch4", EKeyFlags::Touch, "Touch 4", "Touch 4", "", ""},
		{"Touch5", EKeyFlags::Touch, "Touch 5", "Touch 5", "", ""},
		{"Touch6", EKeyFlags::Touch, "Touch 6", "Touch 6", "", ""},
		{"Touch7", EKeyFlags::Touch, "Touch 7", "Touch 7", "", ""},
		{"Touch8", EKeyFlags::Touch, "Touch 8", "Touch 8", "", ""},
		{"Touch9", EKeyFlags::Touch, "Touch 9", "Touch 9", "", ""},
		{"Touch10", EKeyFlags::Touch, "Touch 10", "Touch 10", "", ""},
	};

	// Folds case byte by byte. Stored names and looked-up names both pass through here, which is
	// what makes them meet.
	std::string Lower(std::string_view Text)
	{
		std::string Result(Text);
		// The lambda takes an unsigned char because std::tolower is undefined for negative values,
		// which a plain char above 127 can be.
		std::transform(Result.begin(), Result.end(), Result.begin(), [](unsigned char C) { return char(std::tolower(C)); });
		return Result;
	}

	// The finished key table: the details in row order, plus an index from lower-case name to
	// position. It is filled in the constructor and handed out as const, so pointers to its
	// entries stay good.
	struct FKeyTable
	{
		// Callers get pointers into this vector, so it must not grow or be reordered once the
		// constructor is done.
		std::vector<FKeyDetails> Details;
		// Maps \"mousex\" to 0, \"mousey\" to 1 and so on; the values are positions in Details.
		TMap<FString, int32> ByLowerName;

		// Works in two passes. The first makes one entry per row, with 2D rows naming their
		// halves; the second uses those links to tell the halves which 2D key they belong to.
		FKeyTable()
		{
			Details.reserve(std::size(KeyRows));
			for (const FKeyRow& Row : KeyRows)
			{
				FKeyDetails Entry;
				Entry.Key = FKey(FName(Row.Name));
				Entry.Flags = Row.Flags;
				Entry.LongDisplayName = FString(Row.LongName);
				Entry.ShortDisplayName = FString(Row.ShortName);
				// Looks at the first character, so an empty string leaves both paired axes as
				// nameless keys, which the second pass uses to skip the entry.
				if (*Row.PairX)
				{
					Entry.PairedAxisX = FKey(FName(Row.PairX));
					Entry.PairedAxisY = FKey(FName(Row.PairY));
				}
				// Must come before push_back: the size at this moment is the position the entry is
				// about to get. For Mouse2D, the third row, two entries exist and the index is 2.
				ByLowerName.Add(FString(Lower(Row.Name)), int32(Details.size()));
				Details.push_back(Entry);
			}
			// Needs the complete list, so that a 2D row may stand before or after its halves. For
			// Mouse2D it finds the entries of MouseX and MouseY and sets PairedKey2D to Mouse2D in
			// both.
			for (FKeyDetails& Entry : Details)
			{
				if (Entry.PairedAxisX.KeyName.IsNone())
				{
					continue;
				}
				// A plain scan is enough, as just three rows are 2D and this runs once. If two 2D
				// rows shared a half, the later row would win.
				for (FKeyDetails& Half : Details)
				{
					if (Half.Key == Entry.PairedAxisX || Half.Key == Entry.PairedAxisY)
					{
						Half.PairedKey2D = Entry.Key;
					}
				}
			}
		}

		// Finds a key by name in any case: \"leftshift\" and \"LEFTSHIFT\" both give the LeftShift
		// entry. Returns null when there is no such row; display names such as \"LMB\" are not
		// looked at.
		const FKeyDetails* Find(std::string_view Name) const
		{
			if (Name.empty())
			{
				return nullptr;
			}
			const int32* Index = ByLowerName.Find(FString(Lower(Name)));
			// Points into the table, not at a copy, so callers may keep it but must not delete it.
			return Index ? &Details[size_t(*Index)] : nullptr;
		}

		static const FKeyTable& Get()
		{
			// Built at the first call; C++ makes that initialisation run once even if threads race
			// for it. The table is left allocated on purpose of lifetime: with no destructor run
			// at exit, pointers into it hold until the process ends.
			static const FKeyTable* const Table = new FKeyTable();
			return *Table;
		}
	};

	// Returns false so that a failing import can report and leave in one statement. OutError may
	// be null when the caller does not want the text.
	bool SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	// "None", "" and null name no key.
	bool IsNoKeyName(std::string_view Name)
	{
		// The word is matched in any case, so \"none\" and \"NONE\" count too.
		return Name.empty() || Lower(Name) == "none";
	}

	// The shared last step of text and JSON import. No name is a success that gives an empty key;
	// an unknown name is a failure that leaves OutKey as it was, so a bad value does not wipe an
	// earlier one.
	bool ResolveKeyName(std::string_view Name, FKey& OutKey, FString* OutError)
	{
		if (IsNoKeyName(Name))
		{
			OutKey = FKey();
			return true;
		}
		const FKeyDetails* Details = FKeyTable::Get().Find(Name);
		if (!Details)
		{
			// The view need not end in a zero byte, which %s relies on, so the name is copied into
			// a std::string first.
			return SetError(OutError, FString::Printf(TEXT("unknown key \"%s\""), std::string(Name).c_str()));
		}
		// Takes the key from the table rather than building one from the input, so \"spacebar\"
		// comes back as SpaceBar and is exported in that spelling.
		OutKey = Details->Key;
		return true;
	}
}

// Looks the name up anew at each call, as the key itself stores no pointer. Null means no name or
// a name without a row; the queries below all have to allow for it.
const FKeyDetails* FKey::Details() const
{
	return EKeys::GetKeyDetails(*this);
}

// Having a name is not enough: the name must have a row in the table.
bool FKey::IsValid() const
{
	return Details() != nullptr;
}

// Covers the sticks and trigger axes as well as the buttons, since their rows carry GamepadKey
// along with an axis flag.
bool FKey::IsGamepadKey() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::GamepadKey);
}

bool FKey::IsTouch() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::Touch);
}

// True for the two wheel steps too, but not for MouseX, MouseY or MouseWheelAxis, which are
// flagged as axes.
bool FKey::IsMouseButton() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::MouseButton);
}

// Defined by what the key is not. A new device kind with a flag of its own has to be added to this
// list, or its keys would pass for keyboard keys. The axis flags are needed here to rule out mouse
// movement, which has no MouseButton flag.
bool FKey::IsKeyboardKey() const
{
	const FKeyDetails* D = Details();
	return D && !D->HasAnyFlags(EKeyFlags::GamepadKey | EKeyFlags::Touch | EKeyFlags::MouseButton | EKeyFlags::Axis1D | EKeyFlags::Axis2D);
}

// A 2D key such as Gamepad_Left2D answers false here, while its halves Gamepad_LeftX and
// Gamepad_LeftY answer true.
bool FKey::IsAxis1D() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::Axis1D);
}

bool FKey::IsAxis2D() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::Axis2D);
}

// Set for mouse movement and the wheel axis; gamepad sticks and trigger axes do not have it.
bool FKey::IsRelativeAxis() const
{
	const FKeyDetails* D = Details();
	return D && D->HasAnyFlags(EKeyFlags::RelativeAxis);
}

// Gives the horizontal half of a 2D key, for example MouseX for Mouse2D. The result is a nameless
// key both for unknown keys and for known ones without a pair, so check it before use.
FKey FKey::GetPairedAxisX() const
{
	const FKeyDetails* D = Details();
	return D ? D->PairedAxisX : FKey();
}

FKey FKey::GetPairedAxisY() const
{
	const FKeyDetails* D = Details();
	return D ? D->PairedAxisY : FKey();
}

// Falls back in steps: the table's long or short text, then the raw name for a key without a row,
// then \"None\" for a key without a name. The caller thus gets something to show even for an
// unknown key.
FText FKey::GetDisplayName(bool bLongDisplayName) const
{
	if (const FKeyDetails* D = Details())
	{
		return FText::FromString(bLongDisplayName ? D->LongDisplayName : D->ShortDisplayName);
	}
	return FText::FromString(KeyName.IsNone() ? FString(TEXT("None")) : KeyName.ToString());
}

// Value must point to an FKey. The name is written without quotes; the table's names consist of
// letters, digits and underscores, so ImportTextItem reads them back whole.
FString FKey::ExportTextItem(const void* Value)
{
	const FKey& Key = *static_cast<const FKey*>(Value);
	return Key.KeyName.IsNone() ? FString(TEXT("None")) : Key.KeyName.ToString();
}

// Reads one key name, bare or in double quotes, and moves Buffer past it so the caller can go on
// with the text behind. From \"LeftShift,Tab\" it takes LeftShift and stops at the comma. Buffer
// stays moved when the name turns out to be unknown.
bool FKey::ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError)
{
	FPropertyText::SkipBlanks(Buffer);
	const TCHAR* Start = Buffer;
	bool bQuoted = *Buffer == '"';
	if (bQuoted)
	{
		++Buffer;
		// Start moves along with Buffer, so that the opening quote does not become part of the
		// name.
		++Start;
	}
	// The zero byte ends both forms. A bare name also ends at the first character that is not a
	// letter, digit or underscore; a quoted one runs to the next quote, with no escapes. The cast
	// keeps std::isalnum within its defined range.
	while (*Buffer && (bQuoted ? *Buffer != '"' : (std::isalnum(static_cast<unsigned char>(*Buffer)) || *Buffer == '_')))
	{
		++Buffer;
	}
	// Refers to the caller's text without copying it, and is measured before the closing quote is
	// stepped over, so that quote stays out of the name.
	const std::string_view Name(Start, size_t(Buffer - Start));
	if (bQuoted)
	{
		// The loop stopped at the end of the text instead of at a quote. Value has not been
		// touched yet.
		if (*Buffer != '"')
		{
			return SetError(OutError, TEXT("unterminated key name"));
		}
		++Buffer;
	}
	return ResolveKeyName(Name, *static_cast<FKey*>(Value), OutError);
}

// Writes a plain string, with \"None\" for a key without a name; FromJson reads both back.
void FKey::ToJson(const void* Value, nlohmann::json& OutJson)
{
	const FKey& Key = *static_cast<const FKey*>(Value);
	OutJson = Key.KeyName.IsNone() ? std::string("None") : Key.KeyName.ToString().ToStdString();
}

// Accepts a plain string, an object holding the name under \"KeyName\", or null for no key. Other
// kinds fail and leave Value unchanged, among them an object without that member, which is caught
// by the string check.
bool FKey::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	// A pointer, so that it can move to the inner value without copying any JSON.
	const nlohmann::json* Name = &Json;
	if (Json.is_object() && Json.contains("KeyName"))
	{
		Name = &Json["KeyName"];
	}
	// Applies to a bare null and to an object whose KeyName is null alike.
	if (Name->is_null())
	{
		*static_cast<FKey*>(Value) = FKey();
		return true;
	}
	if (!Name->is_string())
	{
		return SetError(OutError, TEXT("expected a key name"));
	}
	// The temporary string lives until the end of this statement, so the view passed on stays
	// valid throughout the call.
	return ResolveKeyName(Name->get<std::string>(), *static_cast<FKey*>(Value), OutError);
}

// The one way from an FKey to its table entry, and the reason a key built from a name elsewhere
// works like the constants. The returned entry belongs to the table.
const FKeyDetails* EKeys::GetKeyDetails(const FKey& Key)
{
	if (Key.KeyName.IsNone())
	{
		return nullptr;
	}
	return FKeyTable::Get().Find(Key.KeyName.ToString().ToView());
}

// For callers that need no error text: an unknown name and \"None\" both give a nameless key, so
// the two cannot be told apart here. ResolveKeyName is the variant that reports unknown names.
FKey EKeys::FindKey(const FString& Name)
{
	const FKeyDetails* Details = FKeyTable::Get().Find(Name.ToView());
	return Details ? Details->Key : FKey();
}

// Replaces what OutKeys held with all keys of the table, in row order from MouseX to Touch10. The
// nameless Invalid key has no row and is not among them.
void EKeys::GetAllKeys(TArray<FKey>& OutKeys)
{
	OutKeys.Reset();
	for (const FKeyDetails& Details : FKeyTable::Get().Details)
	{
		OutKeys.Add(Details.Key);
	}
}
