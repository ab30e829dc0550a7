//! The support items, called the way generated code calls them: by path, on a reference to a
//! field or on a binding to a field, with nothing imported.

use std::borrow::Cow;
use std::error::Error;
use std::fmt;
use std::io;
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::Arc;

use faultmark::__private::{display, source};

#[derive(Debug)]
struct Leaf;

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("leaf")
    }
}

impl Error for Leaf {}

type BoxError = Box<dyn Error + Send + Sync>;

/// An error whose `source` is written as a generated one would be, for each kind of field.
#[derive(Debug)]
enum Chain {
    Concrete(io::Error),
    Boxed(Box<dyn Error + Send + Sync>),
    Aliased(BoxError),
    Borrowed(&'static (dyn Error + Sync)),
    Optional(Option<Leaf>),
    OptionalBox(Option<BoxError>),
    Generic(Wrap<Leaf>),
    Shared(Arc<dyn Error + Send + Sync>),
    SizedBox(Box<Leaf>),
}

#[derive(Debug)]
struct Wrap<E>(E);

impl<E: Error + 'static> fmt::Display for Wrap<E> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "wrap")
    }
}

impl<E: Error + 'static> Error for Wrap<E> {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(source(&self.0).faultmark_source())
    }
}

impl fmt::Display for Chain {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("chain")
    }
}

impl Error for Chain {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        match self {
            Chain::Concrete(source) => {
                Some(faultmark::__private::source(source).faultmark_source())
            }
            Chain::Boxed(source) => Some(faultmark::__private::source(source).faultmark_source()),
            Chain::Aliased(source) => Some(faultmark::__private::source(source).faultmark_source()),
            Chain::Borrowed(source) => {
                Some(faultmark::__private::source(source).faultmark_source())
            }
            Chain::Optional(source) => {
                Some(faultmark::__private::source(source.as_ref()?).faultmark_source())
            }
            Chain::OptionalBox(source) => {
                Some(faultmark::__private::source(source.as_ref()?).faultmark_source())
            }
            Chain::Generic(source) => Some(faultmark::__private::source(source).faultmark_source()),
            Chain::Shared(source) => Some(faultmark::__private::source(source).faultmark_source()),
            Chain::SizedBox(source) => {
                Some(faultmark::__private::source(source).faultmark_source())
            }
        }
    }
}

/// A struct whose fields are reached as `&self.field`, as the struct generator writes it.
#[derive(Debug)]
struct Fields {
    boxed: Box<dyn Error + Send + Sync>,
    send: Box<dyn Error + Send>,
    sync: Box<dyn Error + Sync>,
    plain: Box<dyn Error>,
}

fn messages(mut error: Option<&(dyn Error + 'static)>) -> Vec<String> {
    let mut out = Vec::new();
    while let Some(e) = error {
        out.push(e.to_string());
        error = e.source();
    }
    out
}

#[test]
fn source_of_every_kind_of_source_field() {
    static LEAF: Leaf = Leaf;
    let cases: Vec<(Chain, &str)> = vec![
        (Chain::Concrete(io::Error::other("disk")), "disk"),
        (Chain::Boxed("boxed".into()), "boxed"),
        (Chain::Aliased("aliased".into()), "aliased"),
        (Chain::Borrowed(&LEAF), "leaf"),
        (Chain::Optional(Some(Leaf)), "leaf"),
        (Chain::OptionalBox(Some("optional".into())), "optional"),
        (Chain::Generic(Wrap(Leaf)), "wrap"),
        (
            Chain::Shared(Arc::new(io::Error::other("shared"))),
            "shared",
        ),
        (Chain::SizedBox(Box::new(Leaf)), "leaf"),
    ];
    for (chain, first) in &cases {
        let object = chain.source().expect("a source");
        assert_eq!(object.to_string(), *first, "{chain:?}");
        // A reference to the object itself is the object again.
        assert_eq!(source(object).faultmark_source().to_string(), *first);
    }
    assert!(Chain::Optional(None).source().is_none());
    assert!(Chain::OptionalBox(None).source().is_none());

    let counted: Rc<dyn Error> = Rc::new(Leaf);
    let object: &(dyn Error + 'static) = source(&counted).faultmark_source();
    assert!(object.downcast_ref::<Leaf>().is_some());
}

#[test]
fn boxed_objects_are_the_boxed_error_itself() {
    let fields = Fields {
        boxed: Box::new(io::Error::other("b")),
        send: Box::new(io::Error::other("s")),
        sync: Box::new(Leaf),
        plain: "p".into(),
    };
    let viewed: [&(dyn Error + 'static); 4] = [
        source(&fields.boxed).faultmark_source(),
        source(&fields.send).faultmark_source(),
        source(&fields.sync).faultmark_source(),
        source(&fields.plain).faultmark_source(),
    ];
    let texts: Vec<String> = viewed.iter().map(|e| e.to_string()).collect();
    assert_eq!(texts, ["b", "s", "leaf", "p"]);
    // The object, not the box: it downcasts to the error that was boxed.
    assert!(viewed[0].downcast_ref::<io::Error>().is_some());
    assert!(viewed[2].downcast_ref::<Leaf>().is_some());
}

#[test]
fn source_of_references_to_objects() {
    let leaf = Leaf;
    let plain: &dyn Error = &leaf;
    let sync: &(dyn Error + Sync) = &leaf;
    let send: &(dyn Error + Send) = &leaf;
    for object in [
        source(plain).faultmark_source(),
        source(sync).faultmark_source(),
        source(send).faultmark_source(),
    ] {
        assert_eq!(object.to_string(), "leaf");
    }
}

#[test]
fn source_chain_walks_through_generated_style_sources() {
    let inner = Chain::Generic(Wrap(Leaf));
    let outer = Chain::Boxed(Box::new(inner));
    assert_eq!(messages(Some(&outer)), ["chain", "chain", "wrap", "leaf"]);
}

/// An error type that also derefs to another error: the type's own `Error` comes first, as in a
/// hand-written `Some(&self.field)`, so the chain keeps its level.
#[derive(Debug)]
struct Outer(Box<dyn Error + Send + Sync>);

impl fmt::Display for Outer {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("outer")
    }
}

impl Error for Outer {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(&*self.0)
    }
}

impl std::ops::Deref for Outer {
    type Target = dyn Error + Send + Sync;
    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

#[test]
fn an_error_that_derefs_to_an_object_is_its_own_source() {
    let outer = Outer("inner".into());
    let object: &(dyn Error + 'static) = source(&outer).faultmark_source();
    assert_eq!(messages(Some(object)), ["outer", "inner"]);
}

/// Format arguments built as the display generator builds them for a field whose type may be a
/// path: `name = faultmark::__private::display(name).faultmark_display()` where `name` is a
/// binding of type `&FieldType`.
#[test]
fn display_of_display_and_path_fields() {
    struct Record {
        name: String,
        label: &'static str,
        count: i32,
        path: PathBuf,
        dir: &'static Path,
        boxed: Box<Path>,
        cow: Cow<'static, Path>,
        shared: Arc<Path>,
        counted: Rc<Path>,
        by_ref: &'static PathBuf,
    }
    static BUF: std::sync::OnceLock<PathBuf> = std::sync::OnceLock::new();
    let record = Record {
        name: "cfg".to_owned(),
        label: "main",
        count: -3,
        path: PathBuf::from("/etc/app.toml"),
        dir: Path::new("/etc"),
        boxed: Path::new("b").into(),
        cow: Cow::Borrowed(Path::new("c")),
        shared: Path::new("s").into(),
        counted: Path::new("r").into(),
        by_ref: BUF.get_or_init(|| PathBuf::from("f")),
    };
    let Record {
        name,
        label,
        count,
        path,
        dir,
        boxed,
        cow,
        shared,
        counted,
        by_ref,
    } = &record;
    let text = format!(
        "{name} {label} {count} {path} {dir} {boxed} {cow} {shared} {counted} {by_ref}",
        name = display(name).faultmark_display(),
        label = display(label).faultmark_display(),
        count = display(count).faultmark_display(),
        path = display(path).faultmark_display(),
        dir = display(dir).faultmark_display(),
        boxed = display(boxed).faultmark_display(),
        cow = display(cow).faultmark_display(),
        shared = display(shared).faultmark_display(),
        counted = display(counted).faultmark_display(),
        by_ref = display(by_ref).faultmark_display(),
    );
    assert_eq!(text, "cfg main -3 /etc/app.toml /etc b c s r f");

    // Format specifiers reach the inner value.
    assert_eq!(
        format!("[{:>5}]", display(count).faultmark_display()),
        "[   -3]"
    );
    assert_eq!(
        format!("[{:>5}]", display(path).faultmark_display()),
        "[/etc/app.toml]"
    );
    assert_eq!(
        format!("[{:>5}]", display(dir).faultmark_display()),
        "[ /etc]"
    );

    // An unsized path, viewed directly.
    assert_eq!(
        display(Path::new("a/b")).faultmark_display().to_string(),
        "a/b"
    );
}

/// A type of the user's named `Path` with a `Display` of its own, which also derefs to a real
/// path: its own `Display` comes first, as `{}` would use it.
mod user {
    pub struct Path(pub std::path::PathBuf);

    impl std::fmt::Display for Path {
        fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
            write!(f, "user {}", self.0.display())
        }
    }

    impl std::ops::Deref for Path {
        type Target = std::path::Path;
        fn deref(&self) -> &std::path::Path {
            &self.0
        }
    }
}

#[test]
fn display_prefers_a_types_own_display() {
    let path = user::Path("a".into());
    assert_eq!(display(&path).faultmark_display().to_string(), "user a");
}

#[test]
fn display_of_a_generic_display_binding() {
    fn render<T: fmt::Display>(value: &T) -> String {
        format!("<{}>", display(value).faultmark_display())
    }
    assert_eq!(render(&7u8), "<7>");
    assert_eq!(render(&"s"), "<s>");
    assert_eq!(render(&Leaf), "<leaf>");
}
