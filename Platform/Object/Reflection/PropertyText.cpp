/*
 * Turns reflected property values into text and back, in a form with parentheses such as
 * (Name="Box",Sizes=(1,2)). ImportText and ImportStructText parse into a staged copy and copy it
 * back once the whole text has been accepted. Between them ImportTextItem picks a reader by
 * property kind and recurses through ImportStructBody and ImportList for nested values. The
 * readers share one cursor, Buffer, which each moves past what it consumed, so the order of reads
 * is the grammar. Errors travel in one string: the innermost reader writes it and the callers put
 * the path in front while returning. ExportText and ExportStructText recurse the same way to
 * write.
 */
#include "Object/Reflection/PropertyText.h"

#include "Core/Logging/Log.h"
#include "Core/String/Text.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/UObjectGlobals.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogPropertyText, Log, All);

namespace
{
	// Returns false so that callers can write "return Fail(...)". The first message wins, because
	// the innermost reader knows the most; OutError must therefore start out empty, or the new
	// message is dropped.
	bool Fail(FString* OutError, const FString& Message)
	{
		if (OutError && OutError->IsEmpty())
		{
			*OutError = Message;
		}
		return false;
	}

	// The read passed as bResult has already run when the body starts, so its message is there to
	// be extended. A message that already starts with Where is left alone, which lets the map
	// reader wrap the same failure twice.
	bool Prefixed(const FString& Where, FString* OutError, bool bResult)
	{
		if (!bResult && OutError && !OutError->IsEmpty() && !Where.IsEmpty() && !OutError->StartsWith(Where))
		{
			*OutError = Where + TEXT(": ") + *OutError;
		}
		return bResult;
	}

	// On a mismatch the cursor stays on the offending character, after any blanks, and the message
	// quotes up to 20 characters from there.
	bool Expect(const TCHAR*& Buffer, char Character, FString* OutError)
	{
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer != Character)
		{
			return Fail(OutError, *Buffer ? FString::Printf(TEXT("expected '%c' at \"%.20s\""), Character, Buffer)
										  : FString::Printf(TEXT("expected '%c' at the end of the text"), Character));
		}
		++Buffer;
		return true;
	}

	// Without a precision argument std::to_chars writes the shortest digits that read back as the
	// same double, whatever the locale. A float arrives widened, so 0.1f is written as
	// 0.10000000149011612.
	FString FormatDouble(double Value)
	{
		char Chars[64];
		const auto Result = std::to_chars(Chars, Chars + sizeof(Chars), Value);
		// std::to_chars writes no terminator, so the end of the text has to come from Result.ptr.
		return FString(std::string(Chars, Result.ptr));
	}

	bool IsLocalizable(const FText& Text)
	{
		const TOptional<FString> Key = FTextInspector::GetKey(Text);
		return Key.IsSet() && !Key.GetValue().IsEmpty();
	}

	// NSLOCTEXT("Ns", "Key", "Source"), LOCTEXT("Key", "Source") or INVTEXT("Source").
	bool ReadTextMacro(const TCHAR*& Buffer, FText& Out, FString* OutError, bool& bOutMatched)
	{
		struct FMacro
		{
			const char* Name;
			int32 Arguments;
		};
		// The names include the opening parenthesis and are compared with case, so "LOCTEXT ("
		// with a blank is not a macro and is read as an ordinary token.
		const FMacro Macros[] = {{"NSLOCTEXT(", 3}, {"LOCTEXT(", 2}, {"INVTEXT(", 1}};
		for (const FMacro& Macro : Macros)
		{
			const size_t Length = std::strlen(Macro.Name);
			if (std::strncmp(Buffer, Macro.Name, Length) != 0)
			{
				continue;
			}
			// From here on the text is committed to being a macro: a bad argument is an error,
			// with no second try as plain text.
			bOutMatched = true;
			Buffer += Length;
			FString Arguments[3];
			for (int32 Index = 0; Index < Macro.Arguments; ++Index)
			{
				if (Index > 0 && !Expect(Buffer, ',', OutError))
				{
					return false;
				}
				bool bQuoted = false;
				if (!FPropertyText::ReadToken(Buffer, Arguments[Index], true, OutError, &bQuoted) || !bQuoted)
				{
					// When ReadToken has already reported an unclosed quote, Fail keeps that
					// message. Length - 1 cuts the parenthesis off the printed name: 10 characters
					// for "NSLOCTEXT(" become 9.
					return Fail(OutError, FString::Printf(TEXT("%.*s takes quoted strings"), int(Length - 1), Macro.Name));
				}
			}
			if (!Expect(Buffer, ')', OutError))
			{
				return false;
			}
			if (Macro.Arguments == 3)
			{
				Out = FText::AsLocalizable(Arguments[0], Arguments[1], Arguments[2]);
			}
			else if (Macro.Arguments == 2)
			{
				// LOCTEXT carries no namespace of its own, so the text gets an empty one.
				Out = FText::AsLocalizable(FString(), Arguments[0], Arguments[1]);
			}
			else
			{
				Out = FText::AsCultureInvariant(Arguments[0]);
			}
			return true;
		}
		// No match is not a failure: the cursor has not moved, and the caller goes on to read a
		// plain token.
		bOutMatched = false;
		return true;
	}

	// Ignoring case matters for the round trip, since ExportText writes "True" and "False". Out is
	// untouched when the token is none of these words.
	bool ParseBool(const FString& Token, bool& Out)
	{
		const TCHAR* True[] = {TEXT("true"), TEXT("1"), TEXT("yes"), TEXT("on")};
		const TCHAR* False[] = {TEXT("false"), TEXT("0"), TEXT("no"), TEXT("off")};
		for (const TCHAR* Candidate : True)
		{
			if (Token.Equals(Candidate, ESearchCase::IgnoreCase))
			{
				Out = true;
				return true;
			}
		}
		for (const TCHAR* Candidate : False)
		{
			if (Token.Equals(Candidate, ESearchCase::IgnoreCase))
			{
				Out = false;
				return true;
			}
		}
		return false;
	}

	// Integer properties try the token as uint64, then as int64, then as a double. The unsigned
	// pass is needed for values above the int64 maximum, such as 18446744073709551615. "3.0" stops
	// at the dot in both integer passes, and SetFloatingValue then decides whether the property
	// takes it.
	bool ImportNumber(const FProperty& Property, const FString& Token, void* Value, FString* OutError)
	{
		const std::string_view Text = Token.ToView();
		if (Property.IsInteger())
		{
			if (!Text.empty() && Text.front() != '-')
			{
				uint64 Unsigned = 0;
				const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Unsigned);
				// The pointer test requires the whole token to be used; std::from_chars alone
				// would accept "12abc" as 12.
				if (Result.ec == std::errc() && Result.ptr == Text.data() + Text.size())
				{
					// A token that parsed as a whole number is settled here: if the property
					// refuses it, the read fails and is not tried again as a double.
					return Property.SetUnsignedValue(Value, Unsigned) ||
						Fail(OutError, FString::Printf(TEXT("%s does not fit in a %s"), *Token, LexToString(Property.GetKind())));
				}
			}
			int64 Signed = 0;
			const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Signed);
			if (Result.ec == std::errc() && Result.ptr == Text.data() + Text.size())
			{
				return Property.SetIntegerValue(Value, Signed) ||
					Fail(OutError, FString::Printf(TEXT("%s does not fit in a %s"), *Token, LexToString(Property.GetKind())));
			}
		}
		double Number = 0.0;
		const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
		// std::from_chars takes no leading plus sign, so "+5" ends here as not a number.
		if (Text.empty() || Result.ec != std::errc() || Result.ptr != Text.data() + Text.size())
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" is not a number"), *Token));
		}
		return Property.SetFloatingValue(Value, Number) ||
			Fail(OutError, FString::Printf(TEXT("%s does not fit in a %s"), *Token, LexToString(Property.GetKind())));
	}

	// Quotes make the difference for the word: None clears a reference, while "None" in quotes
	// goes on to be parsed as a path. An empty token clears it with or without quotes.
	bool IsNoneToken(const FString& Token, bool bQuoted)
	{
		return Token.IsEmpty() || (!bQuoted && Token.Equals(TEXT("None"), ESearchCase::IgnoreCase));
	}

	// A leading slash marks a path, which may load the class; anything else is looked up by name.
	// Null covers both a malformed path and a class that was not found, and the caller reports it.
	UClass* ResolveClassToken(const FString& Token)
	{
		if (!Token.StartsWith(TEXT("/")))
		{
			return FindClass(Token);
		}
		FSoftObjectPath Path;
		if (!FSoftObjectPath::TryParse(Token, Path))
		{
			return nullptr;
		}
		return FSoftClassPath(Path).TryLoadClass();
	}

	// Members may come in any order, and those not named keep their values. They are written
	// straight into StructValue, so a failure in the third member leaves the first two changed;
	// callers that need all or nothing must stage.
	bool ImportStructBody(const UScriptStruct* Struct, const TCHAR*& Buffer, void* StructValue, UObject* Owner, FString* OutError)
	{
		if (!Expect(Buffer, '(', OutError))
		{
			return false;
		}
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer == ')')
		{
			++Buffer;
			return true;
		}
		for (;;)
		{
			FPropertyText::SkipBlanks(Buffer);
			const TCHAR* NameStart = Buffer;
			while (*Buffer && *Buffer != '=' && *Buffer != ',' && *Buffer != ')' && *Buffer != ' ' && *Buffer != '\t')
			{
				++Buffer;
			}
			const FString MemberName(std::string(NameStart, Buffer));
			// This also refuses a trailing comma: in "(A=1,)" the scan after the comma stops at
			// once on the parenthesis.
			if (MemberName.IsEmpty())
			{
				return Fail(OutError, FString::Printf(TEXT("%s: expected a member name"), *Struct->GetCppName()));
			}
			if (!Expect(Buffer, '=', OutError))
			{
				return false;
			}
			// FNAME_Find looks up existing names without registering new ones, so a mistyped
			// member does not grow the name table. It yields None, which is reported below as an
			// unknown member.
			const FName MemberFName(MemberName, FNAME_Find);
			const FProperty* Property = MemberFName.IsNone() ? nullptr : Struct->FindPropertyByName(MemberFName);
			if (Property == nullptr)
			{
				return Fail(OutError, FString::Printf(TEXT("%s has no member %s"), *Struct->GetCppName(), *MemberName));
			}
			// The last argument marks the value as nested, so that an unquoted one stops at the
			// comma or parenthesis belonging to this struct.
			if (!Prefixed(MemberName, OutError,
					FPropertyText::ImportTextItem(*Property, Buffer, Property->ContainerPtrToValuePtr(StructValue), Owner, OutError, true)))
			{
				return false;
			}
			FPropertyText::SkipBlanks(Buffer);
			if (*Buffer == ',')
			{
				++Buffer;
				continue;
			}
			return Expect(Buffer, ')', OutError);
		}
	}

	// Reads "(item, item, ...)" calling ReadItem for each.
	template <typename ReadItemType>
	bool ImportList(const TCHAR*& Buffer, FString* OutError, ReadItemType&& ReadItem)
	{
		if (!Expect(Buffer, '(', OutError))
		{
			return false;
		}
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer == ')')
		{
			++Buffer;
			return true;
		}
		// ReadItem has to move Buffer past its item, or the separator test below looks at the
		// wrong place. It is also called after a trailing comma: "(1,)" asks for item 1, and the
		// empty token fails for a number.
		for (int32 Index = 0;; ++Index)
		{
			if (!ReadItem(Index))
			{
				return false;
			}
			FPropertyText::SkipBlanks(Buffer);
			if (*Buffer == ',')
			{
				++Buffer;
				continue;
			}
			return Expect(Buffer, ')', OutError);
		}
	}
}

// Line breaks count as blanks, so a list may span several lines. The terminator is not a blank,
// which ends the loop at the end of the text.
void FPropertyText::SkipBlanks(const TCHAR*& Buffer)
{
	while (*Buffer == ' ' || *Buffer == '\t' || *Buffer == '\r' || *Buffer == '\n')
	{
		++Buffer;
	}
}

// A quoted token ends at its closing quote. An unquoted one runs to the end of the text, or when
// bNested is set, to the first comma or closing parenthesis outside inner parentheses: "Foo(1,2),
// B=3" gives "Foo(1,2)" and leaves the cursor on the comma. OutToken is assigned on success alone.
bool FPropertyText::ReadToken(const TCHAR*& Buffer, FString& OutToken, bool bNested, FString* OutError, bool* bOutWasQuoted)
{
	SkipBlanks(Buffer);
	std::string Token;
	if (*Buffer == '"')
	{
		++Buffer;
		while (*Buffer && *Buffer != '"')
		{
			// The look at Buffer[1] keeps a backslash at the very end from carrying the cursor
			// past the terminator; it is stored as a character and the missing quote is reported
			// below.
			if (*Buffer == '\\' && Buffer[1])
			{
				++Buffer;
				switch (*Buffer)
				{
				case 'n': Token.push_back('\n'); break;
				case 't': Token.push_back('\t'); break;
				case 'r': Token.push_back('\r'); break;
				default: Token.push_back(*Buffer); break;
				}
				++Buffer;
				continue;
			}
			Token.push_back(*Buffer++);
		}
		if (*Buffer != '"')
		{
			return Fail(OutError, TEXT("a quoted string is not closed"));
		}
		++Buffer;
		if (bOutWasQuoted)
		{
			*bOutWasQuoted = true;
		}
		OutToken = FString(std::move(Token));
		return true;
	}
	int32 Depth = 0;
	while (*Buffer)
	{
		// The separator is left unread, because the enclosing list or struct tests for it next.
		if (bNested && Depth == 0 && (*Buffer == ',' || *Buffer == ')'))
		{
			break;
		}
		if (*Buffer == '(')
		{
			++Depth;
		}
		else if (*Buffer == ')')
		{
			--Depth;
		}
		Token.push_back(*Buffer++);
	}
	// Blanks before a separator are not part of the value: "12 ,5" must give "12", or ImportNumber
	// would refuse the leftover space.
	while (!Token.empty() && (Token.back() == ' ' || Token.back() == '\t'))
	{
		Token.pop_back();
	}
	if (bOutWasQuoted)
	{
		*bOutWasQuoted = false;
	}
	OutToken = FString(std::move(Token));
	return true;
}

// Counterpart of the quoted branch of ReadToken, so the two escape lists must change together. An
// escape added here alone would read back as its bare letter.
FString FPropertyText::QuoteString(const FString& Text)
{
	std::string Quoted = "\"";
	for (char Character : Text.ToView())
	{
		switch (Character)
		{
		case '"': Quoted += "\\\""; break;
		case '\\': Quoted += "\\\\"; break;
		case '\n': Quoted += "\\n"; break;
		case '\t': Quoted += "\\t"; break;
		case '\r': Quoted += "\\r"; break;
		default: Quoted.push_back(Character); break;
		}
	}
	Quoted.push_back('"');
	return FString(std::move(Quoted));
}

// Reads one value in place and leaves the cursor just behind it. Value must already be a
// constructed value of the property's kind, and after a failure it may be half changed, for
// example an array already emptied.
bool FPropertyText::ImportTextItem(const FProperty& Property, const TCHAR*& Buffer, void* Value, UObject* Owner, FString* OutError, bool bNested)
{
	SkipBlanks(Buffer);
	switch (Property.GetKind())
	{
	case EPropertyKind::Bool:
	{
		FString Token;
		if (!ReadToken(Buffer, Token, bNested, OutError))
		{
			return false;
		}
		bool bValue = false;
		if (!ParseBool(Token, bValue))
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" is not a boolean"), *Token));
		}
		*static_cast<bool*>(Value) = bValue;
		return true;
	}
	case EPropertyKind::Int8:
	case EPropertyKind::Int16:
	case EPropertyKind::Int32:
	case EPropertyKind::Int64:
	case EPropertyKind::UInt8:
	case EPropertyKind::UInt16:
	case EPropertyKind::UInt32:
	case EPropertyKind::UInt64:
	case EPropertyKind::Float:
	case EPropertyKind::Double:
	{
		FString Token;
		return ReadToken(Buffer, Token, bNested, OutError) && ImportNumber(Property, Token, Value, OutError);
	}
	case EPropertyKind::String:
		return ReadToken(Buffer, *static_cast<FString*>(Value), bNested, OutError);
	case EPropertyKind::Name:
	{
		FString Token;
		if (!ReadToken(Buffer, Token, bNested, OutError))
		{
			return false;
		}
		*static_cast<FName*>(Value) = FName(Token);
		return true;
	}
	case EPropertyKind::Text:
	{
		bool bMatched = false;
		FText Text;
		// ReadTextMacro compares right at the cursor and skips no blanks itself, so it relies on
		// the SkipBlanks call above the switch. A quoted string that contains a macro stays plain
		// text, since it begins with a quote.
		if (!ReadTextMacro(Buffer, Text, OutError, bMatched))
		{
			return false;
		}
		if (!bMatched)
		{
			FString Token;
			if (!ReadToken(Buffer, Token, bNested, OutError))
			{
				return false;
			}
			Text = FText::FromString(Token);
		}
		*static_cast<FText*>(Value) = Text;
		return true;
	}
	case EPropertyKind::Enum:
	{
		FString Token;
		if (!ReadToken(Buffer, Token, bNested, OutError))
		{
			return false;
		}
		int64 EnumValue = 0;
		// Names are tried before numbers; the numeric form below reads back what ExportText writes
		// for a value without a name.
		if (const UEnum* Enum = Property.GetEnum(); Enum && Enum->GetValueByNameString(Token, EnumValue))
		{
			Property.SetIntegerValue(Value, EnumValue);
			return true;
		}
		// The cast is needed because std::isdigit is undefined for negative char values, which
		// non-ASCII text can produce.
		if (!Token.IsEmpty() && (std::isdigit(static_cast<unsigned char>(Token[0])) || Token[0] == '-'))
		{
			return ImportNumber(Property, Token, Value, OutError);
		}
		return Fail(OutError, FString::Printf(TEXT("\"%s\" is not a value of this enum"), *Token));
	}
	case EPropertyKind::Struct:
	{
		const UScriptStruct* Struct = Property.GetStruct();
		// A struct's own codec replaces the member syntax entirely. It gets neither Owner nor
		// bNested, and must itself stop the cursor right behind its text, since the enclosing
		// reader continues from there.
		if (Struct->GetCustomCodecs().ImportText)
		{
			return Struct->GetCustomCodecs().ImportText(Buffer, Value, OutError);
		}
		return ImportStructBody(Struct, Buffer, Value, Owner, OutError);
	}
	case EPropertyKind::Object:
	case EPropertyKind::WeakObject:
	{
		FString Token;
		bool bQuoted = false;
		if (!ReadToken(Buffer, Token, bNested, OutError, &bQuoted))
		{
			return false;
		}
		if (IsNoneToken(Token, bQuoted))
		{
			Property.SetObjectValue(Value, nullptr);
			return true;
		}
		FSoftObjectPath Path;
		FString PathError;
		if (!FSoftObjectPath::TryParse(Token, Path, &PathError))
		{
			return Fail(OutError, PathError);
		}
		UObject* Object = Path.TryLoad();
		// A well-formed path that leads to nothing clears the reference with a warning and the
		// read goes on, whereas a malformed path or an object the property refuses fails it.
		if (Object == nullptr)
		{
			UE_LOG(LogPropertyText, Warning, TEXT("%s: %s could not be found or loaded; the reference is left empty"), *Property.GetName(),
				*Token);
			Property.SetObjectValue(Value, nullptr);
			return true;
		}
		return Property.SetObjectValue(Value, Object) ||
			Fail(OutError, FString::Printf(TEXT("%s is a %s, not a %s"), *Token, *Object->GetClass()->GetName(), *Property.GetPropertyClass()->GetName()));
	}
	case EPropertyKind::SoftObject:
	case EPropertyKind::SoftClass:
	{
		FString Token;
		bool bQuoted = false;
		if (!ReadToken(Buffer, Token, bNested, OutError, &bQuoted))
		{
			return false;
		}
		FSoftObjectPath Path;
		FString PathError;
		// For None the path stays default-constructed and is stored as such. Nothing is loaded
		// here, so the target need not exist.
		if (!IsNoneToken(Token, bQuoted) && !FSoftObjectPath::TryParse(Token, Path, &PathError))
		{
			return Fail(OutError, PathError);
		}
		Property.SetSoftPathValue(Value, Path);
		return true;
	}
	case EPropertyKind::Class:
	{
		FString Token;
		bool bQuoted = false;
		if (!ReadToken(Buffer, Token, bNested, OutError, &bQuoted))
		{
			return false;
		}
		if (IsNoneToken(Token, bQuoted))
		{
			Property.SetClassValue(Value, nullptr);
			return true;
		}
		UClass* Class = ResolveClassToken(Token);
		// Stricter than for object references: a class that cannot be found fails the read.
		if (Class == nullptr)
		{
			return Fail(OutError, FString::Printf(TEXT("unknown class \"%s\""), *Token));
		}
		return Property.SetClassValue(Value, Class) ||
			Fail(OutError, FString::Printf(TEXT("class %s is not a %s"), *Class->GetName(), *Property.GetPropertyClass()->GetName()));
	}
	case EPropertyKind::Array:
	{
		const FProperty& Inner = *Property.GetInner();
		// The text replaces the old elements instead of merging with them. The count is not known
		// in advance, so the array grows by one per item, and the element address is taken after
		// each resize because growing may move the storage.
		Property.ArrayResize(Value, 0);
		return ImportList(Buffer, OutError, [&](int32 Index) {
			Property.ArrayResize(Value, Index + 1);
			return Prefixed(FString::Printf(TEXT("[%d]"), Index), OutError,
				ImportTextItem(Inner, Buffer, Property.ArrayElement(Value, Index), Owner, OutError, true));
		});
	}
	case EPropertyKind::Map:
	{
		const FProperty& KeyProperty = *Property.GetInner();
		const FProperty& ValueProperty = *Property.GetValueProperty();
		Property.MapEmpty(Value);
		return ImportList(Buffer, OutError, [&](int32 Index) {
			const FString Where = FString::Printf(TEXT("[%d]"), Index);
			// The key is read into a buffer of its own, since it must be complete before the map
			// can be searched for it. Each entry has the form (key,value).
			FPropertyValueBuffer Key(KeyProperty);
			if (!Expect(Buffer, '(', OutError) || !Prefixed(Where, OutError, ImportTextItem(KeyProperty, Buffer, Key.Get(), Owner, OutError, true)) ||
				!Expect(Buffer, ',', OutError))
			{
				// The two Expect calls report without a position, so it is added here; a key
				// failure already carries it and is not prefixed again.
				return Prefixed(Where, OutError, false);
			}
			if (Property.MapFind(Value, Key.Get()) != nullptr)
			{
				return Fail(OutError, Where + TEXT(": the key appears twice"));
			}
			// The entry exists before its value is read, so a bad value leaves it in the map;
			// ImportText hides this by dropping its staged copy.
			void* MapValue = Property.MapFindOrAdd(Value, Key.Get());
			return Prefixed(Where, OutError, ImportTextItem(ValueProperty, Buffer, MapValue, Owner, OutError, true)) &&
				Prefixed(Where, OutError, Expect(Buffer, ')', OutError));
		});
	}
	}
	return Fail(OutError, TEXT("unsupported property kind"));
}

// For an integer array Items and the text "(1,x)", item 1 fails as "x" is not a number, the list
// reader puts "[1]: " in front and this method "Items: ". The message replaces whatever OutError
// held.
bool FPropertyText::ImportText(const FProperty& Property, const FString& Text, void* Value, UObject* Owner, FString* OutError)
{
	FPropertyValueBuffer Staged(Property);
	// Starting from the current value lets struct members that the text leaves out keep what they
	// had.
	Property.CopyValue(Staged.Get(), Value);
	FString Error;
	const TCHAR* Buffer = *Text;
	// At the top level the value is not nested, so an unquoted string such as "a, b" is taken
	// whole, comma included.
	bool bOk = ImportTextItem(Property, Buffer, Staged.Get(), Owner, &Error, false);
	if (bOk)
	{
		SkipBlanks(Buffer);
		// Leftover text is an error: "(1,2) x" is refused although the list itself was read.
		if (*Buffer != '\0')
		{
			bOk = Fail(&Error, FString::Printf(TEXT("unexpected \"%s\" after the value"), Buffer));
		}
	}
	if (!bOk)
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("%s: %s"), *Property.GetName(), *Error);
		}
		return false;
	}
	Property.CopyValue(Value, Staged.Get());
	return true;
}

// Does for a bare struct what ImportText does for a property. There is no property name to put
// before the message, and no owner is passed down to the members.
bool FPropertyText::ImportStructText(const UScriptStruct* Struct, const FString& Text, void* StructValue, FString* OutError)
{
	// Staged in a copy so that a failure changes nothing.
	void* Copy = ::operator new(size_t(Struct->GetStructureSize()), std::align_val_t(size_t(Struct->GetOps().Alignment)));
	// The raw memory has to hold a constructed struct before CopyScriptStruct can assign to it.
	Struct->InitializeStruct(Copy);
	Struct->CopyScriptStruct(Copy, StructValue);
	FString Error;
	const TCHAR* Buffer = *Text;
	bool bOk = Struct->GetCustomCodecs().ImportText ? Struct->GetCustomCodecs().ImportText(Buffer, Copy, &Error)
												   : ImportStructBody(Struct, Buffer, Copy, nullptr, &Error);
	if (bOk)
	{
		SkipBlanks(Buffer);
		if (*Buffer != '\0')
		{
			bOk = Fail(&Error, FString::Printf(TEXT("unexpected \"%s\" after the value"), Buffer));
		}
	}
	if (bOk)
	{
		Struct->CopyScriptStruct(StructValue, Copy);
	}
	else if (OutError)
	{
		*OutError = Error;
	}
	// Runs after success and failure alike. The members must be destroyed before their memory
	// goes, and the delete has to name the same alignment as the new.
	Struct->DestroyStruct(Copy);
	::operator delete(Copy, std::align_val_t(size_t(Struct->GetOps().Alignment)));
	return bOk;
}

// Strings and names are always quoted, so commas and parentheses inside them cannot be taken for
// list syntax when read back.
FString FPropertyText::ExportText(const FProperty& Property, const void* Value)
{
	switch (Property.GetKind())
	{
	case EPropertyKind::Bool: return *static_cast<const bool*>(Value) ? TEXT("True") : TEXT("False");
	case EPropertyKind::Float: return FormatDouble(double(*static_cast<const float*>(Value)));
	case EPropertyKind::Double: return FormatDouble(*static_cast<const double*>(Value));
	// Kept apart from the other integers because an int64 cannot hold values above
	// 9223372036854775807.
	case EPropertyKind::UInt64: return FString(std::to_string(*static_cast<const uint64*>(Value)));
	case EPropertyKind::Int8:
	case EPropertyKind::Int16:
	case EPropertyKind::Int32:
	case EPropertyKind::Int64:
	case EPropertyKind::UInt8:
	case EPropertyKind::UInt16:
	case EPropertyKind::UInt32:
	{
		int64 Integer = 0;
		Property.GetIntegerValue(Value, Integer);
		return FString(std::to_string(Integer));
	}
	case EPropertyKind::Enum:
	{
		int64 Integer = 0;
		Property.GetIntegerValue(Value, Integer);
		if (const UEnum* Enum = Property.GetEnum())
		{
			const FString Name = Enum->GetNameStringByValue(Integer);
			if (!Name.IsEmpty())
			{
				return Name;
			}
		}
		return FString(std::to_string(Integer));
	}
	case EPropertyKind::String: return QuoteString(*static_cast<const FString*>(Value));
	case EPropertyKind::Name: return QuoteString(static_cast<const FName*>(Value)->ToString());
	case EPropertyKind::Text:
	{
		const FText& Text = *static_cast<const FText*>(Value);
		// A text with a key is written with namespace, key and source string, so that reading it
		// back restores its identity; other texts keep just the displayed string.
		if (IsLocalizable(Text))
		{
			const FString* Source = FTextInspector::GetSourceString(Text);
			return FString::Printf(TEXT("NSLOCTEXT(%s, %s, %s)"), *QuoteString(FTextInspector::GetNamespace(Text).Get(FString())),
				*QuoteString(FTextInspector::GetKey(Text).Get(FString())), *QuoteString(Source ? *Source : Text.ToString()));
		}
		return QuoteString(Text.ToString());
	}
	case EPropertyKind::Struct: return ExportStructText(Property.GetStruct(), Value);
	case EPropertyKind::Object:
	case EPropertyKind::WeakObject:
	{
		const UObject* Object = Property.GetObjectValue(Value);
		// None must stay unquoted, because IsNoneToken treats a quoted one as a path.
		return Object ? Object->GetPathName() : FString(TEXT("None"));
	}
	case EPropertyKind::SoftObject:
	case EPropertyKind::SoftClass:
	{
		const FSoftObjectPath Path = Property.GetSoftPathValue(Value);
		return Path.IsNull() ? FString(TEXT("None")) : Path.ToString();
	}
	case EPropertyKind::Class:
	{
		const UClass* Class = Property.GetClassValue(Value);
		return Class ? Class->GetPathName() : FString(TEXT("None"));
	}
	case EPropertyKind::Array:
	{
		FString Result = TEXT("(");
		const int32 Num = Property.ArrayNum(Value);
		for (int32 Index = 0; Index < Num; ++Index)
		{
			if (Index > 0)
			{
				Result += TEXT(",");
			}
			Result += ExportText(*Property.GetInner(), Property.ArrayElement(Value, Index));
		}
		Result += TEXT(")");
		return Result;
	}
	case EPropertyKind::Map:
	{
		FString Result = TEXT("(");
		bool bFirst = true;
		// Entries come in the order MapForEach visits them, for example (("a",1),("b",2)).
		Property.MapForEach(Value, [&](const void* Key, const void* MapValue) {
			Result += bFirst ? TEXT("(") : TEXT(",(");
			bFirst = false;
			Result += ExportText(*Property.GetInner(), Key);
			Result += TEXT(",");
			Result += ExportText(*Property.GetValueProperty(), MapValue);
			Result += TEXT(")");
		});
		Result += TEXT(")");
		return Result;
	}
	}
	return FString();
}

FString FPropertyText::ExportStructText(const UScriptStruct* Struct, const void* StructValue)
{
	if (Struct->GetCustomCodecs().ExportText)
	{
		return Struct->GetCustomCodecs().ExportText(StructValue);
	}
	FString Result = TEXT("(");
	bool bFirst = true;
	for (const FProperty* Property : Struct->GetProperties())
	{
		// Transient members are left out on writing, but ImportStructBody has no such filter and
		// reads one that the text names.
		if (Property->HasAnyPropertyFlags(CPF_Transient))
		{
			continue;
		}
		if (!bFirst)
		{
			Result += TEXT(",");
		}
		// Cleared after the Transient test, so a skipped first member does not leave a comma at
		// the start.
		bFirst = false;
		Result += Property->GetName();
		Result += TEXT("=");
		Result += ExportText(*Property, Property->ContainerPtrToValuePtr(StructValue));
	}
	Result += TEXT(")");
	return Result;
}
