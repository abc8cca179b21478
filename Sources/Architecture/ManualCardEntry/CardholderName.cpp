/*
 * Decides whether one recognised line reads as a cardholder's name and, if so, returns the line as
 * it came. The line is cut at spaces into upper-cased words. It must have two or three different
 * words, none of them a stop word, and at least one of them in the name list. Both lists are
 * turned into sets on first use and then shared by every call.
 */
#include "Architecture/ManualCardEntry/CardholderName.h"

#include <QStringList>

#include "Architecture/Namespace.h"

namespace QM::Architecture::CardholderName {

namespace {

// Given names and family names common among cardholders; any comparable list serves, and it
// decides which short lines count as names.
const char* const nameList[] = {
    "AARON",     "ABBOTT",   "ABIGAIL",   "ADAM",     "ADAMS",     "ADRIAN",     "AHMED",      "AIDAN",
    "ALAN",      "ALBERT",   "ALEJANDRO", "ALEX",     "ALEXANDER", "ALEXANDRA",  "ALEXIS",     "ALI",
    "ALICE",     "ALICIA",   "ALLEN",     "ALLISON",  "ALVAREZ",   "AMANDA",     "AMBER",      "AMY",
    "ANA",       "ANDERSON", "ANDREA",    "ANDREW",   "ANGELA",    "ANN",        "ANNA",       "ANNE",
    "ANTHONY",   "ANTONIO",  "ARTHUR",    "ASHLEY",   "AUSTIN",    "BAILEY",     "BAKER",      "BARBARA",
    "BARNES",    "BELL",     "BENJAMIN",  "BENNETT",  "BETTY",     "BEVERLY",    "BILLY",      "BLAKE",
    "BOBBY",     "BRADLEY",  "BRANDON",   "BRENDA",   "BRIAN",     "BRITTANY",   "BROOKS",     "BROWN",
    "BRUCE",     "BRYAN",    "BRYANT",    "BUTLER",   "CAMPBELL",  "CARL",       "CARLOS",     "CAROL",
    "CAROLINE",  "CAROLYN",  "CARTER",    "CASTILLO", "CASTRO",    "CATHERINE",  "CHAD",       "CHARLES",
    "CHARLOTTE", "CHAVEZ",   "CHEN",      "CHERYL",   "CHRISTIAN", "CHRISTINA",  "CHRISTINE",  "CHRISTOPHER",
    "CLARK",     "CODY",     "COLE",      "COLEMAN",  "COLLINS",   "COOK",       "COOPER",     "COX",
    "CRAIG",     "CRUZ",     "CRYSTAL",   "CYNTHIA",  "DANIEL",    "DANIELLE",   "DAVID",      "DAVIS",
    "DEBORAH",   "DEBRA",    "DENISE",    "DENNIS",   "DIANA",     "DIANE",      "DIAZ",       "DONALD",
    "DONNA",     "DOROTHY",  "DOUGLAS",   "DYLAN",    "EDWARD",    "EDWARDS",    "ELIZABETH",  "ELLIS",
    "EMILY",     "EMMA",     "ERIC",      "ERIN",     "ETHAN",     "EUGENE",     "EVANS",      "EVELYN",
    "FISHER",    "FLORES",   "FORD",      "FOSTER",   "FRANCES",   "FRANCIS",    "FRANK",      "GABRIEL",
    "GARCIA",    "GARY",     "GEORGE",    "GERALD",   "GIBSON",    "GLORIA",     "GOMEZ",      "GONZALES",
    "GONZALEZ",  "GORDON",   "GRACE",     "GRAHAM",   "GRAY",      "GREEN",      "GREGORY",    "GRIFFIN",
    "GUTIERREZ", "HALL",     "HANNAH",    "HAMILTON", "HARRIS",    "HARRISON",   "HAROLD",     "HAYES",
    "HEATHER",   "HELEN",    "HENDERSON", "HENRY",    "HERNANDEZ", "HILL",       "HOLLY",      "HOWARD",
    "HUGHES",    "HUNTER",   "JACK",      "JACKSON",  "JACOB",     "JACQUELINE", "JAMES",      "JAMIE",
    "JANE",      "JANET",    "JANICE",    "JASON",    "JEAN",      "JEFFREY",    "JENKINS",    "JENNIFER",
    "JEREMY",    "JERRY",    "JESSE",     "JESSICA",  "JIMENEZ",   "JOAN",       "JOE",        "JOHN",
    "JOHNNY",    "JOHNSON",  "JONATHAN",  "JONES",    "JORDAN",    "JOSE",       "JOSEPH",     "JOSHUA",
    "JOYCE",     "JUAN",     "JUDITH",    "JUDY",     "JULIA",     "JULIE",      "JUSTIN",     "KAREN",
    "KATHERINE", "KATHLEEN", "KATHRYN",   "KAYLA",    "KEITH",     "KELLY",      "KENNEDY",    "KENNETH",
    "KEVIN",     "KIM",      "KIMBERLY",  "KING",     "KYLE",      "LARRY",      "LAURA",      "LAUREN",
    "LAWRENCE",  "LEE",      "LINDA",     "LISA",     "LOGAN",     "LONG",       "LOPEZ",      "LORI",
    "LOUIS",     "LUIS",     "MARIA",     "MARIE",    "MARILYN",   "MARK",       "MARSHALL",   "MARTHA",
    "MARTIN",    "MARTINEZ", "MARY",      "MASON",    "MATTHEW",   "MEGAN",      "MELISSA",    "MENDOZA",
    "MEYER",     "MICHAEL",  "MICHELLE",  "MILLER",   "MITCHELL",  "MOORE",      "MORALES",    "MORGAN",
    "MORRIS",    "MURPHY",   "MYERS",     "NANCY",    "NATALIE",   "NATHAN",     "NELSON",     "NGUYEN",
    "NICHOLAS",  "NICOLE",   "NOAH",      "OLIVIA",   "ORTIZ",     "OWENS",      "PAMELA",     "PARKER",
    "PATEL",     "PATRICIA", "PATRICK",   "PAUL",     "PAYER",     "PEREZ",      "PERRY",      "PETER",
    "PETERSON",  "PHILLIPS", "POWELL",    "PRICE",    "RACHEL",    "RALPH",      "RAMIREZ",    "RAMOS",
    "RANDY",     "RAYMOND",  "REBECCA",   "REED",     "REYES",     "REYNOLDS",   "RICHARD",    "RICHARDSON",
    "RIVERA",    "ROBERT",   "ROBERTS",   "ROBINSON", "RODRIGUEZ", "ROGER",      "ROGERS",     "ROMERO",
    "ROSE",      "ROSS",     "RUSSELL",   "RUTH",     "RYAN",      "SAMANTHA",   "SAMUEL",     "SANCHEZ",
    "SANDERS",   "SANDRA",   "SARA",      "SARAH",    "SCOTT",     "SEAN",       "SHARON",     "SHIRLEY",
    "SIMMONS",   "SMITH",    "STEPHANIE", "STEPHEN",  "STEVEN",    "STEWART",    "SULLIVAN",   "SUSAN",
    "TAYLOR",    "TERESA",   "TERRY",     "THERESA",  "THOMAS",    "THOMPSON",   "TIFFANY",    "TIMOTHY",
    "TORRES",    "TRAVIS",   "TURNER",    "TYLER",    "VANESSA",   "VICTORIA",   "VINCENT",    "VIRGINIA",
    "WAGNER",    "WALKER",   "WALLACE",   "WALTER",   "WANG",      "WARD",       "WASHINGTON", "WATSON",
    "WAYNE",     "WEST",     "WHITE",     "WILLIAM",  "WILLIAMS",  "WILSON",     "WOOD",       "WRIGHT",
    "YOUNG",     "ZACHARY",  "ZHANG",     "ZUNIGA",
};

// Words that rule a line out, such as brand names and printed labels like VALID, THRU and EXP.
// "MEMBER SINCE" and "MARY SMITH VISA" both fail, even where a listed name is present.
const char* const stopList[] = {
    "AMERICAN",  "AUTHORIZED", "BANK",          "BUSINESS",   "CLUB",   "CODE",     "CREDIT",
    "CUSTOMER",  "CUSTOMIZED", "CVV",           "DEBIT",      "DINERS", "DISCOVER", "ELITE",
    "EXP",       "EXPRESS",    "INTERNATIONAL", "MASTERCARD", "MEMBER", "PULSE",    "REWARDS",
    "SIGNATURE", "SINCE",      "SUPPORT",       "THRU",       "VALID",  "VISA",     "WORLD",
};

// Copies a word table into a set, with N taken from the table's length, so one template serves
// both lists and the set reserves exactly that many slots. Words are kept as written, so lookups
// are case-sensitive and the tables must stay upper-case to match parse's pieces.
template <std::size_t N>
QSet<QString> setOf(const char* const (&words)[N]) {
    QSet<QString> set;
    set.reserve(N);
    for (const char* word : words) set.insert(QString::fromLatin1(word));
    return set;
}

} // namespace

// A function-local static is built once, on the first call, and C++ makes that first build safe
// even when calls race. Every later call returns the same set.
const QSet<QString>& nameWords() {
    static const QSet<QString> words = setOf(nameList);
    return words;
}

// Built and shared the same way as the name set.
const QSet<QString>& stopWords() {
    static const QSet<QString> words = setOf(stopList);
    return words;
}

// Returns the original text, not the upper-cased words, so its case and spacing survive.
std::optional<QString> parse(const QString& text) {
    // An empty line has no words and is turned away at once.
    if (text.isEmpty()) return std::nullopt;
    QSet<QString> pieces;
    // Only the space character splits words, so a tab or other gap leaves two words joined. Pieces
    // go into a set: "JOHN JOHN" collapses to one piece and fails the count below. Case does not
    // matter, since "Mary Smith" gives MARY and SMITH.
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) pieces.insert(piece.toUpper());
    // Two or three distinct words only: "MARY ANN SMITH" passes the count, while a single word or
    // "MARY SMITH JR ESQ" with four fails.
    if (pieces.size() < 2 || pieces.size() > 3) return std::nullopt;
    bool hasName = false;
    for (const QString& piece : pieces) {
        // A stop word anywhere ends the check, whatever names stand beside it.
        if (stopWords().contains(piece)) return std::nullopt;
        // One listed word is enough. In "MARY Q PUBLIC" only MARY is in the list, and the other
        // two words may be anything that is not a stop word.
        hasName = hasName || nameWords().contains(piece);
    }
    // With no listed word, "NORTH SIDE" is rejected here, even though it has two words and no stop
    // word.
    if (!hasName) return std::nullopt;
    return text;
}

} // namespace QM::Architecture::CardholderName
