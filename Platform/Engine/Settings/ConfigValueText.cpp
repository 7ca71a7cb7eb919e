/*
 * Converts property values between config text and JSON, in both directions. For structs, arrays
 * and maps, TextToJson has FTextParser build a tree of FTextNode, which NodeToJson then walks side
 * by side with the property's descriptor, recursing until ScalarToJson handles the leaves. Other
 * kinds skip the parser, because their text is one whole value. ValueToText goes the other way: a
 * struct's own codec if it has one, else FPropertyJson and then JsonToText, whose output follows
 * the same grammar.
 */
#include "Engine/Settings/ConfigValueText.h"

#include "Core/Containers/Array.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace
{
	// A parsed piece of config text: a scalar (bare or quoted) or a parenthesised group of items,
	// each optionally named (Name=Value).
	struct FTextNode
	{
		bool bGroup = false;
		bool bQuoted = false;
		// For a quoted node the quotes are gone and the escapes resolved; a group leaves it empty.
		std::string Scalar;
		// The exact text of this node, for struct codecs that parse themselves.
		std::string Raw;
		// Parallel lists (a pair would need the complete node type): the optional names and the items.
		std::vector<std::string> ItemNames;
		// ItemNames[i] belongs to Items[i]. ParseGroup appends to both together, with an empty
		// name for an unnamed item, so the lengths stay equal.
		std::vector<FTextNode> Items;
	};

	// Recursive descent over one string with a single cursor, Pos. ParseValue picks the form by
	// the first character, and ParseGroup calls it again for each item. Errors give columns
	// counted from 1.
	class FTextParser
	{
	public:
		explicit FTextParser(const std::string& InText) : Text(InText) {}

		bool ParseTop(FTextNode& Out, std::string& Error)
		{
			SkipSpace();
			if (!ParseValue(Out, Error))
			{
				return false;
			}
			SkipSpace();
			// The value has to use up all the text: "(1,2)x" stops at Pos 5 and reports 'x' at
			// column 6.
			if (Pos != Text.size())
			{
				Error = "unexpected '" + Text.substr(Pos, 1) + "' at column " + std::to_string(Pos + 1);
				return false;
			}
			return true;
		}

	private:
		void SkipSpace()
		{
			while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t'))
			{
				++Pos;
			}
		}

		bool ParseValue(FTextNode& Out, std::string& Error)
		{
			SkipSpace();
			const size_t Start = Pos;
			bool bOk = true;
			if (Pos < Text.size() && Text[Pos] == '(')
			{
				bOk = ParseGroup(Out, Error);
			}
			else if (Pos < Text.size() && Text[Pos] == '"')
			{
				bOk = ParseQuoted(Out.Scalar, Error);
				Out.bQuoted = true;
			}
			else
			{
				ParseBare(Out.Scalar);
			}
			// Start was taken after the leading blanks, so Raw begins at the value itself. Blanks
			// after a bare value stay in Raw, though ParseBare trims them from Scalar.
			Out.Raw = Text.substr(Start, Pos - Start);
			return bOk;
		}

		bool ParseGroup(FTextNode& Out, std::string& Error)
		{
			Out.bGroup = true;
			++Pos; // '('
			SkipSpace();
			// Without this early exit "()" would go through the loop and yield one empty item
			// instead of none.
			if (Pos < Text.size() && Text[Pos] == ')')
			{
				++Pos;
				return true;
			}
			while (true)
			{
				// The name has to be tried first, because ParseBare would swallow "A=1" as a
				// single scalar.
				std::string Name = TryParseName();
				FTextNode Item;
				if (!ParseValue(Item, Error))
				{
					return false;
				}
				Out.ItemNames.push_back(std::move(Name));
				Out.Items.push_back(std::move(Item));
				SkipSpace();
				if (Pos >= Text.size())
				{
					Error = "missing ')'";
					return false;
				}
				// Another item is read after every comma, so "(1,)" has two items, the second with
				// an empty scalar.
				if (Text[Pos] == ',')
				{
					++Pos;
					continue;
				}
				if (Text[Pos] == ')')
				{
					++Pos;
					return true;
				}
				Error = "expected ',' or ')' at column " + std::to_string(Pos + 1);
				return false;
			}
		}

		// "Name=" in front of a value; empty (and nothing consumed) when there is none.
		std::string TryParseName()
		{
			SkipSpace();
			size_t End = Pos;
			while (End < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[End])) || Text[End] == '_'))
			{
				++End;
			}
			size_t After = End;
			while (After < Text.size() && (Text[After] == ' ' || Text[After] == '\t'))
			{
				++After;
			}
			if (End > Pos && After < Text.size() && Text[After] == '=')
			{
				std::string Name = Text.substr(Pos, End - Pos);
				Pos = After + 1;
				return Name;
			}
			return std::string();
		}

		bool ParseQuoted(std::string& Out, std::string& Error)
		{
			++Pos; // '"'
			while (Pos < Text.size())
			{
				const char Char = Text[Pos++];
				if (Char == '"')
				{
					return true;
				}
				if (Char == '\\' && Pos < Text.size())
				{
					const char Escaped = Text[Pos++];
					// Only n and t have a special meaning; another escaped character stands for
					// itself, which covers \" and \\.
					Out += Escaped == 'n' ? '\n' : Escaped == 't' ? '\t' : Escaped;
					continue;
				}
				Out += Char;
			}
			Error = "missing closing quote";
			return false;
		}

		// Up to a ',' or ')' outside nested parentheses and quotes (NSLOCTEXT(...) stays whole).
		void ParseBare(std::string& Out)
		{
			// Depth counts the parentheses opened inside this value. At depth 0 a ')' closes the
			// enclosing group, so it is left for ParseGroup to consume.
			int Depth = 0;
			bool bInQuotes = false;
			const size_t Start = Pos;
			while (Pos < Text.size())
			{
				const char Char = Text[Pos];
				if (bInQuotes)
				{
					if (Char == '\\')
					{
						// Steps over the escaped character together with the increment below, so
						// that \" does not end the quoted part.
						++Pos;
					}
					else if (Char == '"')
					{
						bInQuotes = false;
					}
				}
				else if (Char == '"')
				{
					bInQuotes = true;
				}
				else if (Char == '(')
				{
					++Depth;
				}
				else if (Char == ')')
				{
					if (Depth == 0)
					{
						break;
					}
					--Depth;
				}
				else if (Char == ',' && Depth == 0)
				{
					break;
				}
				++Pos;
			}
			Out = Text.substr(Start, Pos - Start);
			while (!Out.empty() && (Out.back() == ' ' || Out.back() == '\t'))
			{
				Out.pop_back();
			}
		}

		// A reference, not a copy: the string given to the constructor must outlive the parser.
		const std::string& Text;
		size_t Pos = 0;
	};

	std::string Lower(std::string Value)
	{
		for (char& Char : Value)
		{
			// The cast matters because tolower is undefined for negative char values, which bytes
			// above 127 can be.
			Char = static_cast<char>(std::tolower(static_cast<unsigned char>(Char)));
		}
		return Value;
	}

	// Sets the error and returns false, so a caller can do both in one return statement.
	bool Fail(std::string& Error, const std::string& Message)
	{
		Error = Message;
		return false;
	}

	// The quoted strings inside NSLOCTEXT("a","b","c") / LOCTEXT("b","c") / INVTEXT("c").
	std::vector<std::string> MacroArguments(const std::string& Bare)
	{
		std::vector<std::string> Arguments;
		FTextNode Node;
		const size_t Open = Bare.find('(');
		// Text without '(' is rejected first, which also keeps back() from being called on an
		// empty string.
		if (Open == std::string::npos || Bare.back() != ')')
		{
			return Arguments;
		}
		// From the '(' on, the call reads like an ordinary group: LOCTEXT("k","Hi") becomes
		// ("k","Hi") and yields k and Hi.
		const std::string Group = Bare.substr(Open);
		FTextParser Parser(Group);
		std::string Error;
		if (Parser.ParseTop(Node, Error) && Node.bGroup)
		{
			for (const FTextNode& Item : Node.Items)
			{
				Arguments.push_back(Item.Scalar);
			}
		}
		// Empty when the text did not parse; the argument counts tested in ScalarToJson then fail
		// and the text is taken literally.
		return Arguments;
	}

	// Declared ahead because StructNodeToJson and NodeToJson call each other.
	bool NodeToJson(const FProperty& Property, const FTextNode& Node, nlohmann::json& Out, std::string& Error);

	bool ScalarToJson(const FProperty& Property, const FTextNode& Node, nlohmann::json& Out, std::string& Error)
	{
		const std::string& Value = Node.Scalar;
		switch (Property.GetKind())
		{
		case EPropertyKind::Bool:
		{
			const std::string L = Lower(Value);
			if (L == "true" || L == "1" || L == "yes" || L == "on")
			{
				Out = true;
				return true;
			}
			if (L == "false" || L == "0" || L == "no" || L == "off")
			{
				Out = false;
				return true;
			}
			return Fail(Error, "'" + Value + "' is not a bool");
		}
		case EPropertyKind::Int8:
		case EPropertyKind::Int16:
		case EPropertyKind::Int32:
		case EPropertyKind::Int64:
		case EPropertyKind::UInt8:
		case EPropertyKind::UInt16:
		case EPropertyKind::UInt32:
		case EPropertyKind::UInt64:
		{
			if (Value.empty())
			{
				return Fail(Error, "an empty value is not an integer");
			}
			char* End = nullptr;
			// The strto functions set errno on overflow but do not clear it on success, so an old
			// value would look like a failure.
			errno = 0;
			// Negative numbers go through the signed parser and the rest through the unsigned one,
			// so a UInt64 keeps values above the int64 maximum, such as 18446744073709551615.
			if (Value[0] == '-')
			{
				const long long Parsed = std::strtoll(Value.c_str(), &End, 10);
				if (errno != 0 || *End != '\0')
				{
					return Fail(Error, "'" + Value + "' is not an integer");
				}
				Out = static_cast<int64>(Parsed);
			}
			else
			{
				const unsigned long long Parsed = std::strtoull(Value.c_str(), &End, 10);
				if (errno != 0 || *End != '\0')
				{
					return Fail(Error, "'" + Value + "' is not an integer");
				}
				Out = static_cast<uint64>(Parsed);
			}
			return true;
		}
		case EPropertyKind::Enum:
		{
			char* End = nullptr;
			errno = 0;
			const long long Parsed = std::strtoll(Value.c_str(), &End, 10);
			// The empty test is needed because strtoll on an empty string also leaves End at the
			// terminator, which would pass for a number.
			if (!Value.empty() && errno == 0 && *End == '\0')
			{
				Out = static_cast<int64>(Parsed);
			}
			else
			{
				// By name; the JSON reader resolves it through the enum's names.
				Out = Value;
			}
			return true;
		}
		case EPropertyKind::Float:
		case EPropertyKind::Double:
		{
			char* End = nullptr;
			errno = 0;
			std::string Number = Value;
			// Allows the C++ float suffix: "1.5f" is parsed as "1.5". A lone "f" leaves nothing
			// and is refused below.
			if (!Number.empty() && (Number.back() == 'f' || Number.back() == 'F'))
			{
				Number.pop_back();
			}
			const double Parsed = std::strtod(Number.c_str(), &End);
			if (Number.empty() || errno != 0 || *End != '\0')
			{
				return Fail(Error, "'" + Value + "' is not a number");
			}
			Out = Parsed;
			return true;
		}
		case EPropertyKind::String:
		case EPropertyKind::Name:
			Out = Value;
			return true;
		case EPropertyKind::Text:
		{
			// Quoted text stays literal even if it looks like a macro. Macro names are matched
			// with their case, and a wrong number of arguments falls through to the plain string.
			if (!Node.bQuoted)
			{
				const std::string Upper = Value.substr(0, Value.find('('));
				const std::vector<std::string> Arguments = MacroArguments(Value);
				if (Upper == "NSLOCTEXT" && Arguments.size() == 3)
				{
					Out = nlohmann::json{{"Namespace", Arguments[0]}, {"Key", Arguments[1]}, {"SourceString", Arguments[2]}};
					return true;
				}
				if (Upper == "LOCTEXT" && Arguments.size() == 2)
				{
					Out = nlohmann::json{{"Namespace", ""}, {"Key", Arguments[0]}, {"SourceString", Arguments[1]}};
					return true;
				}
				if (Upper == "INVTEXT" && Arguments.size() == 1)
				{
					Out = Arguments[0];
					return true;
				}
			}
			Out = Value;
			return true;
		}
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
		case EPropertyKind::SoftObject:
		case EPropertyKind::SoftClass:
		case EPropertyKind::Class:
		{
			std::string Path = Value;
			// Class'/Script/Foo.Bar' and similar typed forms.
			const size_t Quote = Path.find('\'');
			if (Quote != std::string::npos && Path.size() > Quote + 1 && Path.back() == '\'')
			{
				// For Class'/Script/Foo.Bar' the quote is at 5 and the size is 22, so 15
				// characters are taken from index 6: /Script/Foo.Bar. The size test above keeps a
				// lone quote from serving as both the opening and the closing one.
				Path = Path.substr(Quote + 1, Path.size() - Quote - 2);
			}
			if (Path.empty() || Lower(Path) == "none")
			{
				Out = nullptr;
			}
			else
			{
				Out = Path;
			}
			return true;
		}
		default:
			return Fail(Error, std::string("a ") + LexToString(Property.GetKind()) + " needs a (...) value");
		}
	}

	// A struct with an ImportText codec takes a quoted string as it is or has the codec parse Raw;
	// one without a codec needs a group of named members.
	bool StructNodeToJson(const FProperty& Property, const FTextNode& Node, nlohmann::json& Out, std::string& Error)
	{
		const UScriptStruct* Struct = Property.GetStruct();
		if (!Struct)
		{
			return Fail(Error, "the struct has no descriptor");
		}
		if (Struct->GetCustomCodecs().ImportText && Node.bQuoted)
		{
			// The quoted short form (a tag string, for example) is the struct's JSON form too.
			Out = Node.Scalar;
			return true;
		}
		if (Struct->GetCustomCodecs().ImportText)
		{
			// The codec writes a real value, not JSON, so it fills a temporary that is then
			// converted. Raw is passed because a group has no Scalar.
			FPropertyValueBuffer Buffer(Property);
			const FString RawText(Node.Raw.c_str());
			const TCHAR* Cursor = *RawText;
			FString CodecError;
			if (!Struct->GetCustomCodecs().ImportText(Cursor, Buffer.Get(), &CodecError))
			{
				return Fail(Error, std::string(*CodecError));
			}
			Out = FPropertyJson::PropertyValueToJson(Property, Buffer.Get());
			return true;
		}
		if (!Node.bGroup)
		{
			return Fail(Error, "'" + Node.Raw + "' is not a (Member=Value,...) struct value");
		}
		// Members not named in the text are simply absent from the object, and "()" gives an empty
		// one.
		Out = nlohmann::json::object();
		for (size_t Index = 0; Index < Node.Items.size(); ++Index)
		{
			const std::string& Name = Node.ItemNames[Index];
			const FTextNode& Item = Node.Items[Index];
			if (Name.empty())
			{
				return Fail(Error, "struct member without a name in '" + Node.Raw + "'");
			}
			const FProperty* Member = Struct->FindPropertyByName(FName(Name.c_str()));
			if (!Member)
			{
				return Fail(Error, "unknown member '" + Name + "'");
			}
			nlohmann::json MemberJson;
			if (!NodeToJson(*Member, Item, MemberJson, Error))
			{
				// Each level puts its own name or index in front as the recursion unwinds, so the
				// message reads as a path from the outer member to the inner one.
				Error = Name + ": " + Error;
				return false;
			}
			// Keyed by the descriptor's spelling of the name. A member given twice keeps the later
			// value.
			Out[std::string(*Member->GetName())] = std::move(MemberJson);
		}
		return true;
	}

	bool NodeToJson(const FProperty& Property, const FTextNode& Node, nlohmann::json& Out, std::string& Error)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Struct:
			return StructNodeToJson(Property, Node, Out, Error);
		case EPropertyKind::Array:
		{
			if (!Node.bGroup)
			{
				return Fail(Error, "'" + Node.Raw + "' is not a (A,B,...) list");
			}
			Out = nlohmann::json::array();
			for (size_t Index = 0; Index < Node.Items.size(); ++Index)
			{
				nlohmann::json Element;
				if (!NodeToJson(*Property.GetInner(), Node.Items[Index], Element, Error))
				{
					Error = "[" + std::to_string(Index) + "]: " + Error;
					return false;
				}
				Out.push_back(std::move(Element));
			}
			return true;
		}
		case EPropertyKind::Map:
		{
			if (!Node.bGroup)
			{
				return Fail(Error, "'" + Node.Raw + "' is not a ((Key,Value),...) map");
			}
			// Collected as pairs first, since the final shape depends on all the keys. With only
			// string keys ((a,1),(b,2)) becomes {"a":1,"b":2}; with integer keys ((1,5)) becomes
			// [{"Key":1,"Value":5}]. An empty map becomes an empty object whatever its key type.
			nlohmann::json Pairs = nlohmann::json::array();
			bool bAllStringKeys = true;
			for (const FTextNode& Pair : Node.Items)
			{
				if (!Pair.bGroup || Pair.Items.size() != 2)
				{
					return Fail(Error, "map entry '" + Pair.Raw + "' is not a (Key,Value) pair");
				}
				nlohmann::json Key;
				nlohmann::json Value;
				if (!NodeToJson(*Property.GetInner(), Pair.Items[0], Key, Error)
					|| !NodeToJson(*Property.GetValueProperty(), Pair.Items[1], Value, Error))
				{
					return false;
				}
				// Has to look at Key before the next line moves it away.
				bAllStringKeys = bAllStringKeys && Key.is_string();
				Pairs.push_back(nlohmann::json{{"Key", std::move(Key)}, {"Value", std::move(Value)}});
			}
			if (bAllStringKeys)
			{
				Out = nlohmann::json::object();
				for (nlohmann::json& Pair : Pairs)
				{
					// A repeated string key keeps the last value, while the pair list keeps every
					// entry.
					Out[Pair["Key"].get<std::string>()] = std::move(Pair["Value"]);
				}
			}
			else
			{
				Out = std::move(Pairs);
			}
			return true;
		}
		default:
			if (Node.bGroup)
			{
				return Fail(Error, std::string("a ") + LexToString(Property.GetKind()) + " takes no (...) value");
			}
			return ScalarToJson(Property, Node, Out, Error);
		}
	}

	// The reverse of ParseQuoted: a"b is written as "a\"b". A newline becomes \n, so the text
	// stays on one line.
	std::string Quote(const std::string& Value)
	{
		std::string Out = "\"";
		for (const char Char : Value)
		{
			if (Char == '"' || Char == '\\')
			{
				Out += '\\';
				Out += Char;
			}
			else if (Char == '\n')
			{
				Out += "\\n";
			}
			else
			{
				Out += Char;
			}
		}
		return Out + "\"";
	}

	// Declared ahead because StructToText and JsonToText call each other.
	std::string JsonToText(const FProperty& Property, const nlohmann::json& Json, bool bNested);

	std::string StructToText(const FProperty& Property, const nlohmann::json& Json)
	{
		std::string Out = "(";
		bool bFirst = true;
		// nlohmann::json keeps object keys sorted, so members come out in key order, not in
		// declaration order.
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			const FProperty* Member = Property.GetStruct()->FindPropertyByName(FName(It.key().c_str()));
			if (!Member)
			{
				continue;
			}
			// The comma depends on what was already written, not on the position, because keys
			// without a matching property are skipped.
			Out += bFirst ? "" : ",";
			Out += It.key() + "=" + JsonToText(*Member, It.value(), true);
			bFirst = false;
		}
		return Out + ")";
	}

	std::string JsonToText(const FProperty& Property, const nlohmann::json& Json, bool bNested)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Struct:
			// A string here is the short form of a struct with a codec; it is quoted because
			// StructNodeToJson accepts that form only in quotes.
			return Json.is_object() ? StructToText(Property, Json) : (Json.is_string() ? Quote(Json.get<std::string>()) : Json.dump());
		case EPropertyKind::Array:
		{
			std::string Out = "(";
			for (size_t Index = 0; Index < Json.size(); ++Index)
			{
				Out += (Index ? "," : "") + JsonToText(*Property.GetInner(), Json[Index], true);
			}
			return Out + ")";
		}
		case EPropertyKind::Map:
		{
			std::string Out = "(";
			bool bFirst = true;
			// Both JSON shapes of a map are written through this, so an object and a pair list
			// give the same ((Key,Value),...) text.
			const auto AddPair = [&](const nlohmann::json& Key, const nlohmann::json& Value)
			{
				Out += (bFirst ? "(" : ",(") + JsonToText(*Property.GetInner(), Key, true) + ","
					+ JsonToText(*Property.GetValueProperty(), Value, true) + ")";
				bFirst = false;
			};
			if (Json.is_object())
			{
				for (auto It = Json.begin(); It != Json.end(); ++It)
				{
					AddPair(nlohmann::json(It.key()), It.value());
				}
			}
			else
			{
				for (const nlohmann::json& Pair : Json)
				{
					AddPair(Pair["Key"], Pair["Value"]);
				}
			}
			return Out + ")";
		}
		case EPropertyKind::Bool:
			return Json.is_boolean() && Json.get<bool>() ? "True" : "False";
		case EPropertyKind::Text:
			if (Json.is_object())
			{
				// Written this way at the top level as well as nested; ScalarToJson reads the
				// three quoted arguments back into the same fields.
				return "NSLOCTEXT(" + Quote(Json.value("Namespace", "")) + "," + Quote(Json.value("Key", "")) + ","
					+ Quote(Json.value("SourceString", "")) + ")";
			}
			[[fallthrough]];
		default:
			if (Json.is_null())
			{
				return "None";
			}
			if (Json.is_string())
			{
				// Inside a group a comma or parenthesis in the string would end the item, so it
				// needs quotes. At the top level the string is the whole value and is written as
				// it is.
				return bNested ? Quote(Json.get<std::string>()) : Json.get<std::string>();
			}
			return Json.dump();
		}
	}
}

bool ConfigValueText::TextToJson(const FProperty& Property, const FString& Text, nlohmann::json& OutJson, FString* OutError)
{
	const std::string Source(*Text);
	std::string Error;
	FTextNode Node;
	const EPropertyKind Kind = Property.GetKind();
	const bool bStructured = Kind == EPropertyKind::Struct || Kind == EPropertyKind::Array || Kind == EPropertyKind::Map;
	bool bOk;
	if (bStructured)
	{
		// The parser only refers to Source, which lives until the end of this function.
		FTextParser Parser(Source);
		bOk = Parser.ParseTop(Node, Error) && NodeToJson(Property, Node, OutJson, Error);
	}
	else
	{
		// A top-level scalar is the whole value, already unquoted by the config reader.
		Node.Scalar = Source;
		Node.Raw = Source;
		bOk = ScalarToJson(Property, Node, OutJson, Error);
	}
	if (!bOk && OutError)
	{
		*OutError = FString(Error.c_str());
	}
	return bOk;
}

FString ConfigValueText::ValueToText(const FProperty& Property, const void* Value)
{
	// The struct's own text form goes out directly, without passing through JSON.
	if (Property.GetKind() == EPropertyKind::Struct && Property.GetStruct() && Property.GetStruct()->GetCustomCodecs().ExportText)
	{
		return Property.GetStruct()->GetCustomCodecs().ExportText(Value);
	}
	const nlohmann::json Json = FPropertyJson::PropertyValueToJson(Property, Value);
	// False marks the outermost value, whose string gets no quotes; the recursive calls pass true.
	return FString(JsonToText(Property, Json, false).c_str());
}
