// Ini files. The input is a project's DefaultFuzz.ini: it is read, and every section and key it seems
// to name is looked up, as typed getters would. Then the text between the first two NUL bytes of
// the input (or all of it) is cut into values at line feeds and written back under fixed keys
// (one plain value and the whole list as an array), flushed to the per-user layer, read again from
// disk, and must come back byte for byte.
#include "Core/Config/ConfigCache.h"
#include "Fuzz/FuzzSupport.h"

#include <string_view>

namespace
{
	std::string_view Trimmed(std::string_view Text)
	{
		while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t' || Text.front() == '\r'))
		{
			Text.remove_prefix(1);
		}
		while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r'))
		{
			Text.remove_suffix(1);
		}
		return Text;
	}

	void ReadWhatTheTextNames(const std::string& Text)
	{
		FString Section;
		size_t Start = 0;
		while (Start <= Text.size())
		{
			size_t End = Text.find('\n', Start);
			End = End == std::string::npos ? Text.size() : End;
			const std::string_view Line = Trimmed(std::string_view(Text).substr(Start, End - Start));
			Start = End + 1;
			if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']')
			{
				Section = FString(std::string(Line.substr(1, Line.size() - 2)));
				TArray<FString> Lines;
				GConfig->GetSection(*Section, Lines, TEXT("Fuzz"));
				continue;
			}
			const size_t Equals = Line.find('=');
			if (Section.IsEmpty() || Equals == std::string_view::npos)
			{
				continue;
			}
			std::string_view KeyText = Trimmed(Line.substr(0, Equals));
			if (!KeyText.empty() && (KeyText.front() == '+' || KeyText.front() == '-' || KeyText.front() == '.' || KeyText.front() == '!'))
			{
				KeyText.remove_prefix(1);
			}
			const FString Key{std::string(KeyText)};
			FString String;
			int32 Int = 0;
			float Float = 0.f;
			double Double = 0.0;
			bool Bool = false;
			TArray<FString> Values;
			GConfig->GetString(*Section, *Key, String, TEXT("Fuzz"));
			GConfig->GetInt(*Section, *Key, Int, TEXT("Fuzz"));
			GConfig->GetFloat(*Section, *Key, Float, TEXT("Fuzz"));
			GConfig->GetDouble(*Section, *Key, Double, TEXT("Fuzz"));
			GConfig->GetBool(*Section, *Key, Bool, TEXT("Fuzz"));
			GConfig->GetArray(*Section, *Key, Values, TEXT("Fuzz"));
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const std::string Project = KestruneFuzz::UseFuzzProject();
	const std::string Input = KestruneFuzz::ToString(Data, Size);
	KestruneFuzz::WriteProjectFile("Config/DefaultFuzz.ini", Input);
	KestruneFuzz::WriteProjectFile("Saved/Config/Linux/Fuzz.ini", std::string());
	KestruneFuzz::WriteProjectFile("Saved/Config/Linux/FuzzOut.ini", std::string());
	GConfig->Reset();
	ReadWhatTheTextNames(Input);

	// Values as a user could type them: any bytes but NUL.
	const size_t First = Input.find('\0');
	const size_t Second = First == std::string::npos ? std::string::npos : Input.find('\0', First + 1);
	const std::string ValueText =
		First == std::string::npos ? Input : Input.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
	TArray<FString> Values;
	size_t Start = 0;
	while (Start <= ValueText.size())
	{
		size_t End = ValueText.find('\n', Start);
		End = End == std::string::npos ? ValueText.size() : End;
		Values.Add(FString(ValueText.substr(Start, End - Start)));
		Start = End + 1;
	}
	const TCHAR* Section = TEXT("/Script/KestruneGame.FuzzSettings");
	GConfig->SetString(Section, TEXT("Plain"), *FString(ValueText), TEXT("FuzzOut"));
	GConfig->SetArray(Section, TEXT("List"), Values, TEXT("FuzzOut"));
	FUZZ_CHECK(GConfig->Flush(false, TEXT("FuzzOut")));
	GConfig->Reset();

	FString Plain;
	FUZZ_CHECK(GConfig->GetString(Section, TEXT("Plain"), Plain, TEXT("FuzzOut")), "the plain value was not read back");
	FUZZ_CHECK(Plain.ToStdString() == ValueText, "wrote [%s], read [%s]", ValueText.c_str(), *Plain);
	TArray<FString> ReadValues;
	GConfig->GetArray(Section, TEXT("List"), ReadValues, TEXT("FuzzOut"));
	FUZZ_CHECK(ReadValues.Num() == Values.Num(), "wrote %d values, read %d", Values.Num(), ReadValues.Num());
	for (int32 Index = 0; Index < Values.Num(); ++Index)
	{
		FUZZ_CHECK(ReadValues[Index].ToStdString() == Values[Index].ToStdString(), "value %d: wrote [%s], read [%s]", Index, *Values[Index],
			*ReadValues[Index]);
	}
	return 0;
}
