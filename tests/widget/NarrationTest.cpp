// What the kiosk's voice tells a visitor on the real window, beyond the focused control's
// name: where they are and the keys, on the first key of a visit; the pictures' words at each
// screen change; what a clip shows as it starts, in its language; a picture's description on
// its key. Any key cuts what is being said. A screen reader is told what it was told before.

#include "NavigationFixture.h"

#include "Accessible.h"
#include "Artwork.h"
#include "Guide.h"
#include "Narration.h"

#include <QSignalSpy>

#include <string>
#include <utility>
#include <vector>

namespace {

using Said = std::vector<std::string>;

class Narrated : public Keys {
protected:
    void SetUp() override {
        Keys::SetUp();
        clickAt(QPoint(5, 5)); // a pointer in use, whatever the process saw before
        QObject::connect(TForm1Inspector::guide(form), &ui::Guide::spoken,
                         [this](const QString& text) { said.push_back(text.toStdString()); });
    }
    // What was said since the last look, once the event loop has had its turn.
    Said heard() {
        QCoreApplication::processEvents();
        return std::exchange(said, {});
    }
    QString announced() const {
        return form->findChild<platform::Announcement*>("announcement")->lastText();
    }

    Said said;
};

const std::string kKeysKorean = "화살표 키로 옮기고, 엔터 키로 고르고, 이스케이프 키로 돌아가고, "
                                "알 키로 다시 듣고, 디 키로 그림 설명을 듣습니다.";
const std::string kKeysEnglish =
    "Arrow keys move, Enter chooses, Escape goes back, R repeats, D describes the picture.";

const std::string kEnglishSheet =
    "The picture reads: Vestora 05, Vol. 1. Design Drawings, Sample Sheet. Coat, Dress, Shirt, "
    "Trousers, Baby romper. Vestora 05 gathers 330 garment designs for men, women, children and "
    "babies, drawn as flats. Every cutting line, seam and button is shown sheet by sheet, and "
    "each section has a film of its own. Choose a section below, or view the whole collection. "
    "Wool twill, Herringbone, Glen check. View the whole collection. Man 96. Woman 128. Child "
    "64. Baby 42.";
const std::string kKoreanSheet =
    "그림에 적힌 글: Vestora 05, Vol. 1. 디자인 도면 견본. 코트, 원피스, 셔츠, 바지, 아기 롬퍼. "
    "베스토라 05 컬렉션은 남성복, 여성복, 아동복, 유아복 디자인 330점을 도면 그대로 "
    "담았습니다. 재단선과 봉제선, 단추 자리까지 한 장씩 살펴보고 부문마다 준비된 영상을 "
    "감상하십시오. 아래에서 부문을 고르거나 전체 컬렉션을 보실 수 있습니다. 울 트윌, 헤링본, "
    "글렌 체크. 전체 컬렉션 보기. 남성 96. 여성 128. 아동 64. 유아 42.";
const std::string kStartWords =
    "그림에 적힌 글: 의상 디자인 컬렉션 제1권. 언어를 선택하십시오. 한국어. The picture reads: "
    "The Design Archive. Vestora 05 Vol. 1. A collection of garment designs. Drawings, Fabric "
    "Studies, Films. Choose your language. English.";

// The first key of a visit on each screen, and the describe key there.
struct ScreenCase {
    const char* name;
    const char* before;    // clicks and ticks that bring the screen up, the voice off
    std::string oriented;  // said on the first key: the focused control, where, the keys
    std::string described; // said on D
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class OnEachScreen : public Narrated, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(OnEachScreen, theFirstKeySaysWhereAndHowAndDDescribesThePicture) {
    const ScreenCase& c = GetParam();
    run(words(c.before));
    EXPECT_EQ(heard(), Said{}) << "clicks said something";
    press(Qt::Key_Shift); // a key that does nothing but turn the voice on
    EXPECT_EQ(heard(), Said{c.oriented});
    press(Qt::Key_D);
    EXPECT_EQ(heard(), Said{c.described});
    press(Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(heard(), Said{c.described});
    press(Qt::Key_Delete, Qt::KeypadModifier); // the keypad's point without Num Lock
    EXPECT_EQ(heard(), Said{c.described});
    // The repeat key says the description again, as the last words.
    press(Qt::Key_R);
    EXPECT_EQ(heard(), Said{c.described});
}

const ScreenCase kScreens[] = {
    {"Start", "",
     "한국어. 베스토라 05 제1권. 처음 화면입니다. 언어를 고르세요. " + kKeysKorean +
         " Vestora 05 Vol. 1. Start screen. Choose your language. " + kKeysEnglish,
     "처음 화면의 그림입니다. 왼쪽에 베스토라라는 이름과 붉은 숫자 05가 크게 적혀 있고, 오른쪽에는 "
     "헤링본, 체크, 붉은 트윌 천 조각 앞에 코트 한 벌이 선으로 그려져 있습니다. 그 아래에 한국어 "
     "버튼과 영어 버튼이 있습니다. The start picture: on the left, the name Vestora and a large "
     "red 05; on the right, a coat drawn in line over three cloth swatches, herringbone, check "
     "and red twill. Below them, the Korean and the English buttons."},
    {"KoreanSelection", "b_korean tick@494",
     "전체 컬렉션. 베스토라 05 제1권. 한국어 선택 화면입니다. " + kKeysKorean,
     "선택 화면의 그림입니다. 위에 코트, 원피스, 셔츠, 바지, 아기 롬퍼, 다섯 벌의 옷이 선으로 "
     "나란히 그려져 있고, 그 아래에 세 줄의 글과 울 트윌, 헤링본, 글렌 체크 천 조각이 있습니다. "
     "오른쪽 아래에 전체 컬렉션 보기 글자와 네 부문, 남성, 여성, 아동, 유아가 있습니다."},
    {"EnglishSelection", "b_english tick@153",
     "Whole collection. Vestora 05 Vol. 1. English selection. " + kKeysEnglish,
     "The selection sheet: five garments drawn in line side by side, Coat, Dress, Shirt, "
     "Trousers, Baby romper. Below them, three lines of text and three cloth chips, Wool twill, "
     "Herringbone, Glen check. At the bottom right, View the whole collection, above the four "
     "sections, Man, Woman, Child, Baby."},
    {"KoreanMan", "b_korean tick@494 manImage",
     "Back. 베스토라 05 제1권. 재생 중: 남성복. " + kKeysKorean,
     "남성복. 셔츠와 재킷, 코트의 도면입니다."},
    {"EnglishWhole", "b_english tick@153 title_eng",
     "Back. Vestora 05 Vol. 1. Playing: The Whole Collection. " + kKeysEnglish,
     "The Whole Collection. Every section in turn: men, women and children."},
};

INSTANTIATE_TEST_SUITE_P(Narration, OnEachScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// Each clip's start, in the clip's language; a screen reader is still told the label's name.
struct ClipCase {
    const char* name;
    const char* before; // brings up the screen the clip is chosen on
    const char* control;
    std::string said;
    std::string announced;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.name;
}

class EachClip : public Narrated, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(EachClip, saysWhatItShowsInItsLanguageBeforeItPlays) {
    const ClipCase& c = GetParam();
    run(words(c.before));
    press(Qt::Key_Shift);
    element(c.control)->setFocus();
    heard();
    press(Qt::Key_Return);
    EXPECT_EQ(heard(), Said{c.said});
    EXPECT_EQ(announced().toStdString(), c.announced);
    EXPECT_TRUE(waitUntil([&] { return player->plays > 0; })) << "the clip did not start";
}

const ClipCase kClips[] = {
    {"KoreanIntroduction", "", "b_korean",
     "재생 중: 베스토라 05 제1권. 컬렉션과 둘러보는 방법을 소개합니다.", "재생 중: 소개"},
    {"EnglishIntroduction", "", "b_english",
     "Playing: Vestora 05 Vol. 1. The collection, and how to look through it.",
     "Playing: Introduction"},
    {"KoreanMan", "b_korean tick@494", "manImage",
     "재생 중: 남성복. 셔츠와 재킷, 코트의 도면입니다.", "재생 중: 남성"},
    {"EnglishMan", "b_english tick@153", "manImage_eng",
     "Playing: Menswear. Shirts, jackets and coats, drawn as flats.", "Playing: Man"},
    {"KoreanWoman", "b_korean tick@494", "womanImage",
     "재생 중: 여성복. 드레스와 블라우스, 스커트의 도면입니다.", "재생 중: 여성"},
    {"EnglishWoman", "b_english tick@153", "womanImage_eng",
     "Playing: Womenswear. Dresses, blouses and skirts, drawn as flats.", "Playing: Woman"},
    {"KoreanChild", "b_korean tick@494", "childbabyImage",
     "재생 중: 아동복, 유아복. 놀이옷과 원피스, 아기옷의 도면입니다.", "재생 중: 아동"},
    {"EnglishBaby", "b_english tick@153", "childbabyImage1_eng",
     "Playing: Children and Baby. Rompers, dresses and babywear, drawn as flats.", "Playing: Baby"},
    {"KoreanWhole", "b_korean tick@494", "title",
     "재생 중: 전체 컬렉션. 남성복, 여성복, 아동복을 차례로 봅니다.", "재생 중: 전체 컬렉션"},
    {"EnglishWhole", "b_english tick@153", "title_eng",
     "Playing: The Whole Collection. Every section in turn: men, women and children.",
     "Playing: Whole collection"},
};

INSTANTIATE_TEST_SUITE_P(Narration, EachClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

// Each screen change by keys: what happened, where the focus is, then the picture's words.
struct ChangeCase {
    const char* name;
    const char* before; // by clicks, before the voice is on
    Qt::Key key;        // Key_unknown: none
    const char* after;  // events once the key is pressed
    std::string said;
    std::string announced;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class EachScreenChange : public Narrated, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EachScreenChange, saysThePicturesWordsAfterWhereTheFocusIs) {
    const ChangeCase& c = GetParam();
    run(words(c.before));
    press(Qt::Key_Shift);
    heard();
    if (c.key != Qt::Key_unknown)
        press(c.key);
    run(words(c.after));
    EXPECT_EQ(heard(), Said{c.said});
    EXPECT_EQ(announced().toStdString(), c.announced);
}

const ChangeCase kChanges[] = {
    {"EnglishClipEnds", "b_english", Qt::Key_unknown, "tick@153",
     "Introduction has ended. English selection. Whole collection. " + kEnglishSheet,
     "Introduction has ended. English selection."},
    {"KoreanClipEnds", "b_korean tick@494 womanImage", Qt::Key_unknown, "tick@849",
     "여성 영상이 끝났습니다. 한국어 선택 화면입니다. 전체 컬렉션. " + kKoreanSheet,
     "여성 영상이 끝났습니다. 한국어 선택 화면입니다."},
    {"BackAtTheEnglishSelection", "b_english tick@153 manImage_eng", Qt::Key_Escape, "",
     "Back at the English selection. Man. " + kEnglishSheet, "Back at the English selection."},
    {"BackAtTheKoreanSelection", "b_korean tick@494 childbabyImage1", Qt::Key_Escape, "",
     "한국어 선택 화면으로 돌아왔습니다. 유아. " + kKoreanSheet,
     "한국어 선택 화면으로 돌아왔습니다."},
    {"BackAtTheStartFromEnglish", "b_english tick@153", Qt::Key_Escape, "",
     "처음 화면입니다. Back at the start. English. " + kStartWords,
     "처음 화면입니다. 언어를 고르세요. Back at the start. Choose your language."},
    {"BackAtTheStartFromKorean", "b_korean tick@494", Qt::Key_Escape, "",
     "처음 화면입니다. Back at the start. 한국어. " + kStartWords,
     "처음 화면입니다. 언어를 고르세요. Back at the start. Choose your language."},
};

INSTANTIATE_TEST_SUITE_P(Narration, EachScreenChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A visitor who knows the way is not held up: any key cuts what is being said, whatever the
// key goes on to do.
TEST_F(Narrated, anyKeyCutsWhatIsBeingSaid) {
    QSignalSpy cuts(TForm1Inspector::guide(form), &ui::Guide::silenced);
    run(words("b_english tick@153"));
    press(Qt::Key_Shift);
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(cuts.count(), 0) << "the key that turned the voice on cut its own words";
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Up, Qt::Key_D, Qt::Key_R, Qt::Key_Tab}) {
        cuts.clear();
        press(key);
        EXPECT_EQ(cuts.count(), 1) << "key " << key;
    }
    // A held key cuts once.
    cuts.clear();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    EXPECT_EQ(cuts.count(), 0);
    heard();
    // A click turns the voice off: what it does is not cut, nor said.
    clickAt(centreOf("manImage_eng"));
    EXPECT_EQ(heard(), Said{});
    EXPECT_TRUE(waitUntil([&] { return player->plays > 0; }));
}

// The words the voice reads are the ones the artwork tool paints on the pictures' labels.
TEST(NarrationWords, theLabelsSaidAreThoseThePicturesPaint) {
    const std::vector<std::pair<artwork::Picture, QString>> pictures{
        {artwork::Picture::Start,
         ui::startWords(ui::ScreenLanguage::Korean) + ui::startWords(ui::ScreenLanguage::English)},
        {artwork::Picture::Select, ui::selectionWords(ui::ScreenLanguage::Korean)},
        {artwork::Picture::SelectEng, ui::selectionWords(ui::ScreenLanguage::English)},
    };
    for (const auto& [picture, said] : pictures) {
        const auto labels = artwork::hotLabels(picture);
        ASSERT_FALSE(labels.empty());
        for (const auto& label : labels) {
            const QString words =
                label.count.isEmpty() ? label.text : label.text + QLatin1Char(' ') + label.count;
            EXPECT_TRUE(said.contains(words + QLatin1Char('.')))
                << words.toStdString() << " not in: " << said.toStdString();
        }
    }
}

struct SpeakableCase {
    const char* painted;
    const char* spoken;
};

class Speakable : public ::testing::TestWithParam<SpeakableCase> {};

TEST_P(Speakable, readsPaintedWordsAsWords) {
    EXPECT_EQ(ui::speakable(QString::fromUtf8(GetParam().painted)).toStdString(),
              GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(Narration, Speakable,
                         ::testing::Values(SpeakableCase{"VESTORA 05  ·  VOL. 1",
                                                         "Vestora 05, Vol. 1"},
                                           SpeakableCase{"DESIGN DRAWINGS — SAMPLE SHEET",
                                                         "Design Drawings, Sample Sheet"},
                                           SpeakableCase{"Children & Baby", "Children and Baby"},
                                           SpeakableCase{"아동복 · 유아복", "아동복, 유아복"},
                                           SpeakableCase{"No. 01 Coat", "No. 01 Coat"},
                                           SpeakableCase{"A DRESS", "A Dress"}));

} // namespace
