/*
 * Builds spoken texts from word tables. Each public function gathers a list of parts, picking the
 * Korean or English half of each word pair and running painted words through speakable. It then
 * hands the list to sentences, which drops empty parts, ends the rest with a stop and joins them
 * with spaces. Helpers in the anonymous namespace map the screen language onto a table's halves
 * and onto the clip language. They list table entries in table order, joined by commas when
 * spoken.
 */
#include "Narration.h"

#include "ClipTexts.h"
#include "PictureWords.h"

#include <QStringList>

namespace ui {

namespace {

bool korean(ScreenLanguage language) {
    return language == ScreenLanguage::Korean;
}

// Only the chosen half of the pair is read, decoded from UTF-8.
QString pick(const words::Pair& pair, ScreenLanguage language) {
    return QString::fromUtf8(korean(language) ? pair.korean : pair.english);
}

// Sentences, each ended by a full stop unless it ends in one of its own.
QString sentences(const QStringList& parts) {
    QStringList ended;
    for (const QString& part : parts) {
        // An empty part is skipped, so it adds neither a lone full stop nor a doubled space.
        if (part.isEmpty())
            continue;
        // A part already ending in '.', ':' or '?' is kept as it is: "The picture reads:" stays,
        // while "Start screen" becomes "Start screen.".
        const QChar last = part.back();
        ended.push_back(last == QLatin1Char('.') || last == QLatin1Char(':') ||
                                last == QLatin1Char('?')
                            ? part
                            : part + QLatin1Char('.'));
    }
    return ended.join(QLatin1Char(' '));
}

QString listed(const QStringList& items) {
    return items.join(QStringLiteral(", "));
}

QString keys(ScreenLanguage language) {
    return korean(language)
               ? QStringLiteral("화살표 키로 옮기고, 엔터 키로 고르고, 이스케이프 키로 돌아가고, "
                                "알 키로 다시 듣고, 디 키로 그림 설명을 듣습니다.")
               : QStringLiteral("Arrow keys move, Enter chooses, Escape goes back, R repeats, "
                                "D describes the picture.");
}

// Leads in to a picture's painted words.
QString reads(ScreenLanguage language) {
    return korean(language) ? QStringLiteral("그림에 적힌 글:")
                            : QStringLiteral("The picture reads:");
}

// Always read from the Korean introduction's title, whatever the screen, and not passed through
// speakable.
QString koreanTitle() {
    return QString::fromUtf8(
        media::clipWords(media::Clip::Introduction, media::Language::Korean).title);
}

media::Language clipLanguage(ScreenLanguage language) {
    return korean(language) ? media::Language::Korean : media::Language::English;
}

// Titles go through speakable, so a word in capitals in a title is not spelled out letter by
// letter.
QString clipTitle(media::Clip clip, ScreenLanguage language) {
    return speakable(QString::fromUtf8(media::clipWords(clip, clipLanguage(language)).title));
}

// One name per plate in table order; the selection texts speak them as one comma-joined list.
QStringList plateNames(ScreenLanguage language) {
    QStringList names;
    for (const words::Pair& plate : words::kPlates)
        names.push_back(pick(plate, language));
    return names;
}

QStringList chipNames(ScreenLanguage language) {
    QStringList names;
    for (const words::Pair& chip : words::kChips)
        names.push_back(pick(chip, language));
    return names;
}

QStringList categoryNames(ScreenLanguage language) {
    QStringList names;
    for (const words::Category& category : words::kCategories)
        names.push_back(pick(category.name, language));
    return names;
}

QString startDescription() {
    return QStringLiteral("처음 화면의 그림입니다. 왼쪽에 베스토라라는 이름과 붉은 숫자 05가 크게 "
                          "적혀 있고, 오른쪽에는 헤링본, 체크, 붉은 트윌 천 조각 앞에 코트 한 "
                          "벌이 선으로 그려져 있습니다. 그 아래에 한국어 버튼과 영어 버튼이 "
                          "있습니다. "
                          "The start picture: on the left, the name Vestora and a large red 05; "
                          "on the right, a coat drawn in line over three cloth swatches, "
                          "herringbone, check and red twill. Below them, the Korean and the "
                          "English buttons.");
}

QString selectionDescription(ScreenLanguage language) {
    const QString plates = listed(plateNames(language));
    const QString chips = listed(chipNames(language));
    const QString categories = listed(categoryNames(language));
    // Both templates below take the same four values in the same order, so %1 to %4 mean the same
    // thing in each language.
    const QString whole = pick(words::kWholeLabel, language);
    if (korean(language))
        return QStringLiteral("선택 화면의 그림입니다. 위에 %1, 다섯 벌의 옷이 선으로 나란히 "
                              "그려져 있고, 그 아래에 세 줄의 글과 %2 천 조각이 있습니다. 오른쪽 "
                              "아래에 %3 글자와 네 부문, %4가 있습니다.")
            .arg(plates, chips, whole, categories);
    return QStringLiteral("The selection sheet: five garments drawn in line side by side, %1. "
                          "Below them, three lines of text and three cloth chips, %2. At the "
                          "bottom right, %3, above the four sections, %4.")
        .arg(plates, chips, whole, categories);
}

} // namespace

QString speakable(const QString& painted) {
    QStringList out;
    // Splitting on single spaces while skipping empty parts is what folds runs of spaces into one.
    for (const QString& token : painted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A lone middle dot or dash becomes a single comma on the word before it, so "Man · Woman"
        // gives "Man, Woman". A separator with no word before it is dropped.
        if (token == QStringLiteral("·") || token == QStringLiteral("—")) {
            if (!out.isEmpty() && !out.back().endsWith(QLatin1Char(',')))
                out.back() += QLatin1Char(',');
            continue;
        }
        if (token == QStringLiteral("&")) {
            out.push_back(QStringLiteral("and"));
            continue;
        }
        // Only letters count, and the token is in capitals when every letter is upper case.
        // "VESTORA" has seven, all upper, so it becomes "Vestora". "05" has no letters and "A" has
        // one, so both stay as they are, and so does a Hangul word, whose letters are not upper
        // case.
        int letters = 0;
        bool capitals = true;
        for (const QChar c : token) {
            if (!c.isLetter())
                continue;
            ++letters;
            capitals = capitals && c.isUpper();
        }
        // espeak-ng spells out short words in capitals letter by letter.
        out.push_back(letters > 1 && capitals ? token.left(1) + token.mid(1).toLower() : token);
    }
    return out.join(QLatin1Char(' '));
}

QString orientation(const Place& place, const QString& caption) {
    // The caption is made speakable once and is used only in the English parts.
    const QString english = speakable(caption.trimmed());
    switch (place.screen) {
    case Place::Screen::Start:
        // The Korean half opens with the Korean introduction's title and the English half with the
        // caption, so the collection is named in each language.
        return sentences({koreanTitle(), QStringLiteral("처음 화면입니다"),
                          QStringLiteral("언어를 고르세요"), keys(ScreenLanguage::Korean), english,
                          QStringLiteral("Start screen"), QStringLiteral("Choose your language"),
                          keys(ScreenLanguage::English)});
    case Place::Screen::Selection:
        return korean(place.language)
                   ? sentences({koreanTitle(), QStringLiteral("한국어 선택 화면입니다"),
                                keys(place.language)})
                   : sentences(
                         {english, QStringLiteral("English selection"), keys(place.language)});
    case Place::Screen::Playback:
        return korean(place.language)
                   ? sentences(
                         {koreanTitle(),
                          QStringLiteral("재생 중: %1").arg(clipTitle(place.clip, place.language)),
                          keys(place.language)})
                   : sentences(
                         {english,
                          QStringLiteral("Playing: %1").arg(clipTitle(place.clip, place.language)),
                          keys(place.language)});
    }
    // Reached only if place.screen holds a value outside its three enumerators; the text is then
    // empty.
    return {};
}

QString startWords(ScreenLanguage language) {
    if (korean(language))
        return sentences({reads(language), pick(words::kTagline, language),
                          pick(words::kAskLanguage, language),
                          pick(words::kLanguageButtons, language)});
    // The three are joined by spaces before speakable runs, so each is checked for capitals as its
    // own token. The Korean start words leave out this name, the archive line and the footer.
    const QString name =
        speakable(QStringLiteral("%1 %2 %3")
                      .arg(QString::fromUtf8(words::kWordmark), QString::fromUtf8(words::kNumber),
                           QString::fromUtf8(words::kVolume)));
    return sentences(
        {reads(language), speakable(QString::fromUtf8(words::kArchive)), name,
         pick(words::kTagline, language), speakable(QString::fromUtf8(words::kStartFooter)),
         pick(words::kAskLanguage, language), pick(words::kLanguageButtons, language)});
}

QString selectionWords(ScreenLanguage language) {
    QStringList parts{reads(language), speakable(QString::fromUtf8(words::kSheetHeader)),
                      speakable(pick(words::kSheetKind, language)), listed(plateNames(language))};
    for (const words::Pair& line : words::kSheetLines)
        parts.push_back(pick(line, language));
    // Four parts come before the sheet lines, so index 4 is the first sheet line, and its %1 takes
    // the total of designs. This needs kSheetLines to be non-empty, with that placeholder in its
    // first line.
    parts[4] = parts[4].arg(words::totalDesigns());
    parts.push_back(listed(chipNames(language)));
    parts.push_back(pick(words::kWholeLabel, language));
    for (const words::Category& category : words::kCategories)
        parts.push_back(
            QStringLiteral("%1 %2").arg(pick(category.name, language)).arg(category.designs));
    return sentences(parts);
}

QString clipWords(media::Clip clip, ScreenLanguage language) {
    const media::ClipWords& words = media::clipWords(clip, clipLanguage(language));
    // The title goes through speakable, but the description is spoken as the table holds it.
    return sentences({clipTitle(clip, language), QString::fromUtf8(words.description)});
}

QString pictureDescription(const Place& place) {
    switch (place.screen) {
    case Place::Screen::Start:
        // One fixed text holding both languages, so place.language is not read for the start
        // screen.
        return startDescription();
    case Place::Screen::Selection:
        return selectionDescription(place.language);
    case Place::Screen::Playback:
        return clipWords(place.clip, place.language);
    }
    return {};
}

} // namespace ui
