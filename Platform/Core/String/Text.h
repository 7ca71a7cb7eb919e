// FText: display text. Localised texts (NSLOCTEXT, LOCTEXT) keep their namespace, key and source
// string; there are no translation tables, so the display string is the source string. Also: number
// formatting (AsNumber: grouping and at most three decimals by default, rounding half to even) and
// FText::Format with "{0}" / "{Name}" arguments; a backtick escapes a brace ("`{" is a literal "{").
// Argument modifiers such as plural forms are not supported: "{0}|plural(...)" shows as written.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"

#include <fmt/core.h>

#include <variant>

// Declares display text as a thin handle: each FText holds one shared reference to constant state,
// so copies share it and operations such as ToUpper build a new text. Numbers enter through
// AsNumber, whose narrow overloads widen to int64, uint64 or double before any formatting.
// Variadic format calls first pack their values into FFormatArgumentValue objects, held in an
// array by position or a map by name, and then reach the matching non-template Format.
// FTextInspector reads the origin of a text back out, and the macros at the end build texts from
// literals.
enum class ERoundingMode : uint8
{
	// A value exactly halfway goes to the neighbour whose last digit is even: at three decimals
	// 0.0625 becomes 0.062, while 0.1875 becomes 0.188.
	HalfToEven,
	HalfFromZero,
	HalfToZero,
	FromZero,
	ToZero,
	ToNegativeInfinity,
	ToPositiveInfinity,
};

struct FNumberFormattingOptions
{
	bool AlwaysSign = false;
	bool UseGrouping = true;
	ERoundingMode RoundingMode = ERoundingMode::HalfToEven;
	int32 MinimumIntegralDigits = 1;
	int32 MaximumIntegralDigits = 324;
	int32 MinimumFractionalDigits = 0;
	int32 MaximumFractionalDigits = 3;

	// Setters return the object itself so that calls can be chained. Each stores its value
	// unchecked, so the caller keeps a minimum at or below its maximum. AsNumber takes options by
	// pointer, so set up a named object and pass its address.
	FNumberFormattingOptions& SetAlwaysSign(bool bValue) { AlwaysSign = bValue; return *this; }
	FNumberFormattingOptions& SetUseGrouping(bool bValue) { UseGrouping = bValue; return *this; }
	FNumberFormattingOptions& SetRoundingMode(ERoundingMode Value) { RoundingMode = Value; return *this; }
	FNumberFormattingOptions& SetMinimumIntegralDigits(int32 Value) { MinimumIntegralDigits = Value; return *this; }
	FNumberFormattingOptions& SetMaximumIntegralDigits(int32 Value) { MaximumIntegralDigits = Value; return *this; }
	FNumberFormattingOptions& SetMinimumFractionalDigits(int32 Value) { MinimumFractionalDigits = Value; return *this; }
	FNumberFormattingOptions& SetMaximumFractionalDigits(int32 Value) { MaximumFractionalDigits = Value; return *this; }

	// Shared constant presets. Copy one into a local before calling setters, which need a
	// non-const object.
	static const FNumberFormattingOptions& DefaultWithGrouping();
	static const FNumberFormattingOptions& DefaultNoGrouping();
};

class FText;
// Declared ahead because the two argument containers name it. FText mentions those containers only
// by reference; the templates that build them are defined after FFormatArgumentValue is complete.
class FFormatArgumentValue;
using FFormatNamedArguments = TMap<FString, FFormatArgumentValue>;
using FFormatOrderedArguments = TArray<FFormatArgumentValue>;

class FText
{
public:
	// TSharedRef has no null state, so even a default text must refer to some FTextData.
	FText();

	[[nodiscard]] static const FText& GetEmpty();
	[[nodiscard]] static FText FromString(const FString& String);
	[[nodiscard]] static FText FromString(FString&& String);
	[[nodiscard]] static FText FromName(const FName& Name);
	[[nodiscard]] static FText FromStringView(std::string_view String) { return FromString(FString(String)); }
	// Text that is the same in every culture (no namespace or key).
	[[nodiscard]] static FText AsCultureInvariant(const FString& String);
	// What NSLOCTEXT/LOCTEXT make.
	[[nodiscard]] static FText AsLocalizable(const FString& Namespace, const FString& Key, const FString& Source);

	// The cast selects a 64-bit overload; without it the call would resolve to this same function
	// and recurse. The small integer types count as numbers, so a uint8 of 65 is passed on as the
	// number 65, not as a letter.
	[[nodiscard]] static FText AsNumber(int8 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(uint8 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<uint64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(int16 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(uint16 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<uint64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(int32 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(uint32 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<uint64>(Value), Options); }
	// long long and int64 can be distinct types of the same width, as on LP64 Linux. Without this
	// overload a long long argument would be ambiguous between the other conversions.
	[[nodiscard]] static FText AsNumber(long long Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(unsigned long long Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<uint64>(Value), Options); }
	[[nodiscard]] static FText AsNumber(int64 Value, const FNumberFormattingOptions* Options = nullptr);
	[[nodiscard]] static FText AsNumber(uint64 Value, const FNumberFormattingOptions* Options = nullptr);
	// Widening is exact, so the float's own error comes along: 0.1f arrives as about 0.1000000015,
	// which the default limit of three decimals shows as 0.1.
	[[nodiscard]] static FText AsNumber(float Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<double>(Value), Options); }
	[[nodiscard]] static FText AsNumber(double Value, const FNumberFormattingOptions* Options = nullptr);
	// Value 0.25 shows as "25%".
	[[nodiscard]] static FText AsPercent(double Value, const FNumberFormattingOptions* Options = nullptr);

	// Pattern arguments: "{0}", "{1}", ... by position, "{Name}" by name. An argument that is not
	// given stays as written.
	[[nodiscard]] static FText Format(const FText& Pattern, const FFormatNamedArguments& Arguments);
	[[nodiscard]] static FText Format(const FText& Pattern, const FFormatOrderedArguments& Arguments);
	// A lone map or array of arguments is kept out of this template. FormatOrdered ends by passing
	// a non-const array, which would otherwise match ArgTypes&& better than the const overload and
	// be treated as a single argument.
	template <typename... ArgTypes>
		requires(sizeof...(ArgTypes) > 0 && !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatNamedArguments> || ...)) &&
			!(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatOrderedArguments> || ...)))
	[[nodiscard]] static FText Format(const FText& Pattern, ArgTypes&&... Args);
	template <typename... ArgTypes>
	[[nodiscard]] static FText FormatOrdered(const FText& Pattern, ArgTypes&&... Args);
	// FormatNamed(Pattern, TEXT("Name"), Value, TEXT("Other"), OtherValue, ...)
	template <typename... ArgTypes>
	[[nodiscard]] static FText FormatNamed(const FText& Pattern, ArgTypes&&... Args);

	[[nodiscard]] const FString& ToString() const;
	[[nodiscard]] bool IsEmpty() const { return ToString().IsEmpty(); }
	[[nodiscard]] bool IsEmptyOrWhitespace() const;
	[[nodiscard]] bool IsCultureInvariant() const;
	// Same display string (case-sensitive).
	[[nodiscard]] bool EqualTo(const FText& Other) const { return ToString().Equals(Other.ToString(), ESearchCase::CaseSensitive); }
	[[nodiscard]] bool EqualToCaseIgnored(const FText& Other) const { return ToString().Equals(Other.ToString(), ESearchCase::IgnoreCase); }
	// Same text object (copies of one text), not merely the same string.
	[[nodiscard]] bool IdenticalTo(const FText& Other) const { return Data == Other.Data; }
	// Only the display string is passed on, so the new text does not receive the namespace or key
	// of this one.
	[[nodiscard]] FText ToUpper() const { return FromString(ToString().ToUpper()); }
	[[nodiscard]] FText ToLower() const { return FromString(ToString().ToLower()); }
	[[nodiscard]] static FText TrimPrecedingAndTrailing(const FText& Text) { return FromString(Text.ToString().TrimStartAndEnd()); }

	// Opaque: the shared state of a text.
	struct FTextData;

private:
	friend class FTextInspector;

	// Moving a TSharedRef copies its pointer, so InData still holds its count until the
	// constructor returns.
	explicit FText(TSharedRef<const FTextData> InData) : Data(MoveTemp(InData)) {}
	static void AppendArgument(FFormatOrderedArguments& Arguments, FFormatArgumentValue&& Value);
	// Ends the recursion of the template below once every pair has been consumed.
	static void AppendNamed(FFormatNamedArguments&) {}
	template <typename NameType, typename ValueType, typename... Rest>
	static void AppendNamed(FFormatNamedArguments& Arguments, NameType&& Name, ValueType&& Value, Rest&&... More);

	// FTextData is only declared in this header; that is enough, because std::shared_ptr fixes the
	// deleter where the object is created. The const keeps one text from changing the others that
	// share its state.
	TSharedRef<const FTextData> Data;
};

// Reads back what a localised text was made from.
class FTextInspector
{
public:
	// Optional because a culture-invariant text has no namespace or key to give.
	[[nodiscard]] static TOptional<FString> GetNamespace(const FText& Text);
	[[nodiscard]] static TOptional<FString> GetKey(const FText& Text);
	[[nodiscard]] static const FString* GetSourceString(const FText& Text);
	[[nodiscard]] static const FString& GetDisplayString(const FText& Text) { return Text.ToString(); }
};

// One argument of FText::Format: a number (formatted as AsNumber does) or a text.
class FFormatArgumentValue
{
public:
	// Without the explicit FText() the variant would take its first alternative, and an argument
	// nobody set would hold the number 0.
	FFormatArgumentValue() : Value(FText()) {}
	// The constructors are implicit so that numbers and texts can go straight into the argument
	// containers. Integers widen by signedness: int8 -1 is held as int64 -1, uint8 255 as uint64
	// 255. No constructor takes a string; make an FText from it first.
	FFormatArgumentValue(int8 In) : Value(static_cast<int64>(In)) {}
	FFormatArgumentValue(uint8 In) : Value(static_cast<uint64>(In)) {}
	FFormatArgumentValue(int16 In) : Value(static_cast<int64>(In)) {}
	FFormatArgumentValue(uint16 In) : Value(static_cast<uint64>(In)) {}
	FFormatArgumentValue(int32 In) : Value(static_cast<int64>(In)) {}
	FFormatArgumentValue(uint32 In) : Value(static_cast<uint64>(In)) {}
	FFormatArgumentValue(int64 In) : Value(In) {}
	FFormatArgumentValue(uint64 In) : Value(In) {}
	FFormatArgumentValue(long long In) : Value(static_cast<int64>(In)) {}
	FFormatArgumentValue(unsigned long long In) : Value(static_cast<uint64>(In)) {}
	FFormatArgumentValue(float In) : Value(static_cast<double>(In)) {}
	FFormatArgumentValue(double In) : Value(In) {}
	FFormatArgumentValue(const FText& In) : Value(In) {}
	FFormatArgumentValue(FText&& In) : Value(MoveTemp(In)) {}

	[[nodiscard]] FString ToFormattedString() const;

private:
	// Unsigned values keep their own alternative, since those above the int64 maximum would turn
	// negative if stored as int64.
	std::variant<int64, uint64, double, FText> Value;
};

template <typename... ArgTypes>
	requires(sizeof...(ArgTypes) > 0 && !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatNamedArguments> || ...)) &&
		!(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatOrderedArguments> || ...)))
FText FText::Format(const FText& Pattern, ArgTypes&&... Args)
{
	return FormatOrdered(Pattern, Forward<ArgTypes>(Args)...);
}

template <typename... ArgTypes>
FText FText::FormatOrdered(const FText& Pattern, ArgTypes&&... Args)
{
	// The comma fold below runs left to right, so positions follow the call: with the arguments 5
	// and a text, "{0}" is the int64 5 and "{1}" is the text.
	FFormatOrderedArguments Arguments;
	Arguments.Reserve(sizeof...(ArgTypes));
	(AppendArgument(Arguments, FFormatArgumentValue(Forward<ArgTypes>(Args))), ...);
	return Format(Pattern, Arguments);
}

template <typename NameType, typename ValueType, typename... Rest>
void FText::AppendNamed(FFormatNamedArguments& Arguments, NameType&& Name, ValueType&& Value, Rest&&... More)
{
	// Takes one name and one value off the front and recurses on the rest, so pairs are added in
	// the order written.
	Arguments.Add(FString(Forward<NameType>(Name)), FFormatArgumentValue(Forward<ValueType>(Value)));
	AppendNamed(Arguments, Forward<Rest>(More)...);
}

template <typename... ArgTypes>
FText FText::FormatNamed(const FText& Pattern, ArgTypes&&... Args)
{
	// An odd count would leave AppendNamed with a name and no value; the assertion states the rule
	// in the error message.
	static_assert(sizeof...(ArgTypes) % 2 == 0, "FormatNamed takes name/value pairs");
	FFormatNamedArguments Arguments;
	AppendNamed(Arguments, Forward<ArgTypes>(Args)...);
	return Format(Pattern, Arguments);
}

// Returns a copy, so the string may outlive the text it came from.
[[nodiscard]] inline FString LexToString(const FText& Text) { return Text.ToString(); }

#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) FText::AsLocalizable(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
// Uses the namespace that the including .cpp file #defines as LOCTEXT_NAMESPACE.
#define LOCTEXT(InKey, InTextLiteral) FText::AsLocalizable(TEXT(LOCTEXT_NAMESPACE), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(TEXT(InTextLiteral))

// Inheriting supplies parse(), so a text accepts the same format specifications as an FString;
// format() only has to hand on the display string.
template <>
struct fmt::formatter<FText> : fmt::formatter<FString>
{
	template <typename FormatContext>
	auto format(const FText& Text, FormatContext& Context) const
	{
		return fmt::formatter<FString>::format(Text.ToString(), Context);
	}
};
