// The pane's wrapper and the control's interfaces: the class id through the registry, the
// default interface asked for once and released once, FileName by dispatch id 11.

#include "MovieFixture.h"

#include "ControlRegistry.h"
#include "Exception.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace movietest;

namespace {

// Tallies what the host does with the control's references. countAtDestruction stays empty until
// the control's destructor fills it with the count it had then.
struct Counts {
    int queries = 0;
    int addRefs = 0;
    int releases = 0;
    std::optional<std::uint32_t> countAtDestruction;
};

// The real control, counting what its host does with its references.
class CountingControl : public media::MovieControl {
public:
    // Counts is held by reference, so it must outlive the control. The test declares it outside
    // the scope that deletes the host.
    CountingControl(QWidget* parent, Counts& counts)
        : media::MovieControl(parent)
        , counts(counts) {}
    // Reads the count before the base destructor runs, so the test can check that every reference
    // was given back by then.
    ~CountingControl() override { counts.countAtDestruction = referenceCount(); }

    // Each override tallies the call and then forwards to the base, so the control behaves exactly
    // as the real one.
    amovie::HResult QueryInterface(const amovie::Guid& iid, void** object) override {
        ++counts.queries;
        return media::MovieControl::QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override {
        ++counts.addRefs;
        return media::MovieControl::AddRef();
    }
    std::uint32_t Release() override {
        ++counts.releases;
        return media::MovieControl::Release();
    }

private:
    Counts& counts;
};

// Returns the message of an Exception the action throws. Otherwise it returns a marker string, so
// a missing throw fails the comparison instead of passing. Exceptions of other types pass through.
QString exceptionMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("(nothing thrown)");
}

} // namespace

// Checks the ids both as text and field by field. data1 is the first group as written, and
// data4[7] is the last byte of the last group.
TEST(MovieTypeLibrary, idsReadAsWritten) {
    EXPECT_EQ(amovie::CLASS_ActiveMovie.toString(),
              QStringLiteral("{05589FA1-C356-11CE-BF01-00AA0055595A}"));
    EXPECT_EQ(amovie::IID_IActiveMovie.toString(),
              QStringLiteral("{05589FA2-C356-11CE-BF01-00AA0055595A}"));
    EXPECT_EQ(amovie::DIID_DActiveMovieEvents.toString(),
              QStringLiteral("{B6CD6553-E9CB-11D0-821F-00A0C91F9CA0}"));
    EXPECT_EQ(amovie::CLASS_ActiveMovie.data1, 0x05589FA1u);
    EXPECT_EQ(amovie::CLASS_ActiveMovie.data4[7], 0x5A);
    EXPECT_NE(amovie::CLASS_ActiveMovie, amovie::IID_IActiveMovie);
}

// After the clear, the registry stays empty, because registration only ever happens once.
// Constructing then fails, and no half-made pane is left among the form's children.
TEST(MovieRegistry, Construct_throwsClassNotRegistered_whenRegistryClearedAfterRegistration) {
    media::registerMovieControl();
    platform::clearControlRegistry();
    // A second registration does nothing, so the registry stays empty.
    media::registerMovieControl();
    QWidget form;
    // If the constructor throws, the language frees the memory from new. The findChildren check
    // below confirms nothing survived.
    const QString message = exceptionMessage([&] { new TActiveMovie(&form); });
    // Restored right after the attempt, so the pane made below and the tests that follow get the
    // real factory again.
    platform::restoreControlRegistry();
    EXPECT_EQ(message, QStringLiteral("Class not registered"));
    EXPECT_TRUE(form.findChildren<TActiveMovie*>().isEmpty());

    TActiveMovie pane(&form);
    EXPECT_NE(qobject_cast<media::MovieControl*>(pane.control()), nullptr);
}

TEST(MovieRegistry, Use_throwsInterfaceNotSupported_whenControlLacksTheInterface) {
    // The registry hands out a plain QWidget for the movie class id. The pane constructs, and the
    // real entries return when the override goes.
    RegistryOverride plainWidget([](QWidget* parent) { return new QWidget(parent); });
    QWidget form;
    TActiveMovie pane(&form);
    // The failure comes at first use, not at construction, because the interface is asked for only
    // when needed.
    EXPECT_EQ(exceptionMessage([&] { pane.Run(); }), QStringLiteral("Interface not supported"));
}

// Every call below goes through one query and one AddRef. Deleting the host gives that single
// reference back.
TEST_F(MovieTest, DefaultInterface_isAskedOnceHeldOnceAndReleasedOnce) {
    Counts counts;
    {
        RegistryOverride counting(
            [&counts](QWidget* parent) { return new CountingControl(parent, counts); });
        auto* host = new TActiveMovie(form.get());
        EXPECT_EQ(counts.queries, 0) << "asked for only when first needed";

        const QString clip = makeClip(QStringLiteral("count.avi"), smallClip(6));
        host->setFileName(clip);
        EXPECT_EQ(host->FileName(), clip);
        host->Run();
        host->Pause();
        host->Stop();
        // Run, Pause, Stop and two DefaultInterface calls all share the first query: queries 1,
        // addRefs 1.
        amovie::IActiveMovie* first = host->DefaultInterface();
        EXPECT_EQ(host->DefaultInterface(), first);

        EXPECT_EQ(counts.queries, 1);
        EXPECT_EQ(counts.addRefs, 1);
        EXPECT_EQ(counts.releases, 0);
        // A count of 1 is the host's single hold.
        EXPECT_EQ(static_cast<media::MovieControl*>(host->control())->referenceCount(), 1u);
        // Deleted inside the override's scope, so the control it made is released while the
        // counting factory is still in place.
        delete host;
    }
    EXPECT_EQ(counts.releases, 1);
    EXPECT_EQ(counts.countAtDestruction, 0u);
}

TEST_F(MovieTest, QueryInterface_refusesUnknownIdsWithoutAddingReference) {
    amovie::IActiveMovie* movie = pane->DefaultInterface();
    const std::uint32_t before = control().referenceCount();
    // Starts non-null, pointing at itself, so the null check below shows the refused call cleared
    // it.
    void* object = &object;
    EXPECT_EQ(movie->QueryInterface(amovie::DIID_DActiveMovieEvents, &object),
              amovie::kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(movie->QueryInterface(amovie::IID_IActiveMovie, nullptr), amovie::kInvalidPointer);
    EXPECT_EQ(control().referenceCount(), before);

    // IDispatch answers with the same object as the movie interface and adds one reference. The
    // caller must release that reference.
    ASSERT_EQ(movie->QueryInterface(amovie::IID_IDispatch, &object), amovie::kOk);
    EXPECT_EQ(object, static_cast<void*>(movie));
    EXPECT_EQ(control().referenceCount(), before + 1);
    // Balances the AddRef made by QueryInterface, bringing the count back to where it started.
    static_cast<amovie::IDispatch*>(object)->Release();
    EXPECT_EQ(control().referenceCount(), before);
}

TEST_F(MovieTest, FileName_reachesControlThroughDispatchId11) {
    // A path that does not exist, with Hangul and a space: storing the name needs no file, and it
    // must survive the round trip to UTF-16.
    const QString name = QStringLiteral("/nowhere/영상 클립.avi");
    pane->setFileName(name);
    amovie::WideString held;
    ASSERT_EQ(control().get_FileName(held), amovie::kOk);
    EXPECT_EQ(held, name.toStdU16String());
    EXPECT_EQ(pane->FileName(), name);

    amovie::Variant value;
    // Through Invoke, a property get on FileName's id returns the same name, as a WideString
    // variant.
    ASSERT_EQ(pane->DefaultInterface()->Invoke(amovie::kFileNameDispId,
                                               amovie::InvokeKind::PropertyGet, value),
              amovie::kOk);
    ASSERT_TRUE(std::holds_alternative<amovie::WideString>(value));
    EXPECT_EQ(std::get<amovie::WideString>(value), name.toStdU16String());
}

// One Invoke that the control refuses: a name for the test, the dispatch id, the kind, the
// argument and the HResult expected.
struct RefusedCall {
    const char* name;
    amovie::DispId id;
    amovie::InvokeKind kind;
    amovie::Variant value;
    amovie::HResult expected;
};

// Prints a parameter by its name alone, which also names it in gtest's failure output.
void PrintTo(const RefusedCall& call, std::ostream* os) {
    *os << call.name;
}

class RefusedDispatch : public MovieTest, public ::testing::WithParamInterface<RefusedCall> {};

TEST_P(RefusedDispatch, Invoke_refusesAndLeavesFileNameAlone) {
    const QString name = QStringLiteral("/nowhere/kept.avi");
    pane->setFileName(name);
    // Copied because Invoke takes the variant by reference, and GetParam() is const.
    amovie::Variant value = GetParam().value;
    EXPECT_EQ(pane->DefaultInterface()->Invoke(GetParam().id, GetParam().kind, value),
              GetParam().expected);
    // A refused put must not write the name, whether the id or the type was wrong.
    EXPECT_EQ(pane->FileName(), name);
}

// Ids 12 and 10 are not FileName's and give member-not-found. So does FileName's id called as a
// method. A put of a number to FileName gives type-mismatch instead.
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedDispatch,
    ::testing::Values(
        RefusedCall{"put_dispId12", 12, amovie::InvokeKind::PropertyPut,
                    amovie::WideString(u"/other.avi"), amovie::kMemberNotFound},
        RefusedCall{
            "get_dispId10", 10, amovie::InvokeKind::PropertyGet, {}, amovie::kMemberNotFound},
        RefusedCall{"fileNameCalledAsMethod",
                    amovie::kFileNameDispId,
                    amovie::InvokeKind::Method,
                    {},
                    amovie::kMemberNotFound},
        RefusedCall{"fileNamePutAsNumber", amovie::kFileNameDispId, amovie::InvokeKind::PropertyPut,
                    std::int32_t{7}, amovie::kTypeMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

// AboutBox blocks in its own modal loop. The timer fires inside that loop every 10 ms, records the
// box's title and accepts it, so AboutBox returns.
TEST_F(MovieTest, AboutBox_showsModalBoxAndReturnsWhenClosed) {
    QString title;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Before the box is up there is no active modal widget, and those ticks do nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->accept();
        }
    });
    closer.start();
    EXPECT_NO_THROW(pane->AboutBox());
    EXPECT_EQ(title, QStringLiteral("About the movie control"));
}
