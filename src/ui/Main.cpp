#include "Main.h"

#include "Application.h"
#include "Geometry.h"
#include "ProgramPath.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* Owner)
    : TForm(Owner)
{
    setupUi(this);
    if (constructionProbe)
        constructionProbe(this);

    appDir.clear();
    playState = 0;
    koreanMode = true;

    start->show();
    b_korean->show();
    b_english->show();
    setBackEnabled(false);
    MainImage->show();

    setKoreanSelectionVisible(false);
    setEnglishSelectionVisible(false);

    ShowPanel->hide();
    MediaPlayer1->hide();

    appDir = platform::directoryPart(platform::executablePath());

    // TODO issue 5: the side movie pane starts appDir + "/main.avi" here.
}

TForm1::~TForm1() = default;

void TForm1::setStartGroupVisible(bool visible)
{
    start->setVisible(visible);
    b_korean->setVisible(visible);
    b_english->setVisible(visible);
}

void TForm1::setKoreanSelectionVisible(bool visible)
{
    SelectImage->setVisible(visible);
    title->setVisible(visible);
    womanImage->setVisible(visible);
    manImage->setVisible(visible);
    childbabyImage->setVisible(visible);
    childbabyImage1->setVisible(visible);
}

void TForm1::setEnglishSelectionVisible(bool visible)
{
    SelectImage_eng->setVisible(visible);
    title_eng->setVisible(visible);
    womanImage_eng->setVisible(visible);
    manImage_eng->setVisible(visible);
    childbabyImage_eng->setVisible(visible);
    childbabyImage1_eng->setVisible(visible);
}

void TForm1::setSelectionVisible(bool visible)
{
    if (koreanMode)
        setKoreanSelectionVisible(visible);
    else
        setEnglishSelectionVisible(visible);
}

void TForm1::setPlaybackVisible(bool visible)
{
    ShowPanel->setVisible(visible);
}

void TForm1::setBackEnabled(bool enabled)
{
    back->setEnabled(enabled);
}

void TForm1::FormResize(QObject*)
{
    const QSize outer = Form1->outerSize();
    const int bw = outer.width() - geometry::kBackdropWidthInset;
    const int bh = outer.height() - geometry::kBackdropHeightInset;

    // The backdrop's height is set before its width, as the layout has always done.
    MainImage->resize(MainImage->width(), bh);
    MainImage->resize(bw, bh);

    // C++ integer division truncates toward zero, which is the halving the layout wants.
    const auto centre = [bw, bh](QWidget* w, QSize size) {
        w->move((bw - size.width()) / 2, w->y());
        w->move(w->x(), (bh - size.height()) / 2);
    };
    centre(control, control->size());
    centre(start, start->size());

    const auto place = [this](QWidget* w, const geometry::Spot& spot) {
        w->move(control->x() + spot.dx, w->y());
        w->move(w->x(), control->y() + spot.dy);
    };
    place(b_korean, geometry::kKoreanButton);
    place(b_english, geometry::kEnglishButton);

    centre(ShowPanel, ShowPanel->size());
    centre(SelectImage, SelectImage->size());
    // The English picture shares the Korean one's corner, whatever its own height.
    centre(SelectImage_eng, SelectImage->size());

    place(title, geometry::kTitle);
    place(manImage, geometry::kMan);
    place(womanImage, geometry::kWoman);
    place(childbabyImage, geometry::kChild);
    place(childbabyImage1, geometry::kBaby);
    place(title_eng, geometry::kTitleEng);
    place(manImage_eng, geometry::kManEng);
    place(womanImage_eng, geometry::kWomanEng);
    place(childbabyImage_eng, geometry::kChildEng);
    place(childbabyImage1_eng, geometry::kBabyEng);
    place(back, geometry::kBack);
    place(close, geometry::kClose);
}

void TForm1::closeClick(QObject*)
{
    Application->Terminate();
}

// TODO issue 4: navigation.
void TForm1::Timer1Timer(QObject*) {}
void TForm1::womanImageClick(QObject*) {}
void TForm1::manImageClick(QObject*) {}
void TForm1::childbabyImageClick(QObject*) {}
void TForm1::backClick(QObject*) {}
void TForm1::titleClick(QObject*) {}
void TForm1::b_koreanClick(QObject*) {}
void TForm1::b_englishClick(QObject*) {}
